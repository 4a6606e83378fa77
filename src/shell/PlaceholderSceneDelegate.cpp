/*
 * Shows a plain titled page for a window kind, with the account's screen name when one is found.
 * connect stores the activity, resolves the account from it, then builds and shows the page.
 */
#include "shell/PlaceholderSceneDelegate.h"

#include "shell/PlaceholderView.h"
#include "shell/ResolveAccount.h"

namespace nuvra::shell {

PlaceholderSceneDelegate::PlaceholderSceneDelegate(SceneKind kind, QObject* parent)
    : SceneDelegate(parent), kind_(kind) {}

QString PlaceholderSceneDelegate::kindTitle(SceneKind kind) {
    switch (kind) {
    case SceneKind::compose: return QStringLiteral("New Tweet");
    case SceneKind::settings: return QStringLiteral("Settings");
    case SceneKind::gallery: return QStringLiteral("Media");
    case SceneKind::column: return QStringLiteral("Column");
    // Has no title of its own and takes the fallback below. With no default label, a compiler can
    // warn when a new kind is not listed.
    case SceneKind::main: break;
    }
    return QStringLiteral("Nuvra");
}

void PlaceholderSceneDelegate::connect(const std::optional<app::UserActivity>& activity) {
    activity_ = activity;
    DesktopWindow* window = makeWindow();
    std::optional<QString> accountId;
    // A missing key leaves accountId unset, which differs from passing an empty id to
    // resolveAccount.
    if (activity && activity->userInfo.contains(app::ActivityKeys::accountId))
        accountId = activity->userInfo.value(app::ActivityKeys::accountId).toString();
    const model::Account account = resolveAccount(accountId);
    // Without an account the detail stays empty instead of showing a lone "@".
    const QString detail = account.isNull() ? QString() : QStringLiteral("@") + account.screenName();
    const QString title = kindTitle(kind_);
    window->setRootViewController(new PlaceholderView(title, detail));
    window->setWindowTitle(title);
    window->resize(kind_ == SceneKind::gallery ? 900 : 560, kind_ == SceneKind::gallery ? 640 : 480);
    window->show();
}

} // namespace nuvra::shell
