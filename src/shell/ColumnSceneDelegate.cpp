#include "shell/ColumnSceneDelegate.h"

#include "shell/MainContent.h"
#include "shell/ResolveAccount.h"

namespace nuvra::shell {

ColumnSceneDelegate::ColumnSceneDelegate(QObject* parent) : SceneDelegate(parent) {}

void ColumnSceneDelegate::connect(const std::optional<app::UserActivity>& activity) {
    if (!activity)
        return;
    std::optional<QString> accountId;
    if (activity->userInfo.contains(app::ActivityKeys::accountId))
        accountId = activity->userInfo.value(app::ActivityKeys::accountId).toString();
    const model::Account account = resolveAccount(accountId);
    // A column whose account, list or saved search is gone opens no window and is not kept for
    // the next launch.
    QWidget* content = account.isNull() ? nullptr : makeColumnWindowContent(account, *activity);
    if (!content)
        return;
    activity_ = activity;
    DesktopWindow* window = makeWindow();
    window->setRootViewController(content);
    window->setWindowTitle(content->windowTitle()); // the column's own title: its kind, list or search
    window->resize(content->size().expandedTo(QSize(420, 700)));
    window->show();
}

} // namespace nuvra::shell
