/*
 * Builds the window of a single column from the activity that asked for it. The activity is
 * stored, an account is resolved from its user info, and the window gets either the column content
 * or a placeholder before it is shown.
 */
#include "app/shell/ColumnSceneDelegate.h"

#include "app/shell/MainContent.h"
#include "app/shell/PlaceholderView.h"
#include "app/shell/ResolveAccount.h"

namespace nuvra::shell {

ColumnSceneDelegate::ColumnSceneDelegate(QObject* parent) : SceneDelegate(parent) {}

void ColumnSceneDelegate::connect(const std::optional<UserActivity>& activity) {
    activity_ = activity;
    MacWindow* window = makeWindow();
    window->resize(420, 860);
    // Stays unset when the key is absent, so resolveAccount can tell a missing id from an empty
    // one.
    std::optional<QString> accountId;
    if (activity && activity->userInfo.contains(ActivityKeys::accountId))
        accountId = activity->userInfo.value(ActivityKeys::accountId).toString();
    const model::Account account = resolveAccount(accountId);
    // An account alone is not enough: without an activity nothing says which column to build.
    if (account.isNull() || !activity)
        window->setRootViewController(new PlaceholderView(QStringLiteral("Column"), QStringLiteral("No account")));
    else
        window->setRootViewController(makeColumnWindowContent(account, *activity));
    window->show();
}

}  // namespace nuvra::shell
