#include "shell/ColumnSceneDelegate.h"

#include "app/EventBannerHost.h"
#include "kit/NavigationStack.h"
#include "shell/ResolveAccount.h"
#include "layout/ColumnWindowScene.h"
#include "timeline_screens/TwitterListView.h"

namespace nuvra::shell {

ColumnSceneDelegate::ColumnSceneDelegate(QObject* parent) : SceneDelegate(parent) {}

void ColumnSceneDelegate::connect(const std::optional<app::UserActivity>& activity) {
    if (!activity)
        return;
    std::optional<QString> accountId;
    if (activity->userInfo.contains(app::ActivityKeys::kAccountId))
        accountId = activity->userInfo.value(app::ActivityKeys::kAccountId).toString();
    const model::Account account = resolveAccount(accountId);
    // A column whose account, list or saved search is gone opens no window and is not kept for
    // the next launch.
    QWidget* column = account.isNull() ? nullptr : layout::makeColumnWindowContent(*activity);
    if (!column)
        return;
    activity_ = activity;
    accountId_ = account.id();
    if (const QString query = activity->userInfo.value(app::ActivityKeys::kSearchQuery).toString(); !query.isEmpty())
        layout::showColumnWindowSearch(column, query);
    // The results shown come back at the next launch.
    if (auto* stack = qobject_cast<kit::NavigationStack*>(column))
        QObject::connect(stack, &kit::NavigationStack::topScreenChanged, this, [this, stack] {
            if (!activity_)
                return;
            QVariantMap& info = activity_->userInfo;
            const std::optional<QString> query = layout::columnWindowSearchQuery(stack);
            const std::optional<QString> kept =
                info.contains(app::ActivityKeys::kSearchQuery)
                    ? std::optional(info.value(app::ActivityKeys::kSearchQuery).toString())
                    : std::nullopt;
            if (query == kept)
                return;
            if (query)
                info.insert(app::ActivityKeys::kSearchQuery, *query);
            else
                info.remove(app::ActivityKeys::kSearchQuery);
            emit restorationChanged();
        });
    auto* host = new app::EventBannerHost(column);
    host->setMinimumSize(column->minimumSize());
    host->resize(column->size());
    DesktopWindow* window = makeWindow();
    window->setRootViewController(host);
    window->setWindowTitle(column->windowTitle()); // the column's own title: its kind, list or search
    // A list renamed while its window is open renames the window.
    if (auto* list = column->findChild<timeline_screens::TwitterListView*>())
        QObject::connect(list, &QWidget::windowTitleChanged, window, &QWidget::setWindowTitle);
    window->resize(host->size().expandedTo(QSize(420, 700)));
    window->show();
}

bool ColumnSceneDelegate::shows(const app::UserActivity& activity) const {
    if (!activity_ || activity.activityType != app::ActivityTypes::kColumn)
        return false;
    std::optional<QString> accountId;
    if (activity.userInfo.contains(app::ActivityKeys::kAccountId))
        accountId = activity.userInfo.value(app::ActivityKeys::kAccountId).toString();
    if (resolveAccount(accountId).id() != accountId_)
        return false;
    // Compared as text: a restored activity's numbers come back from the settings file.
    for (const QString& key :
         {app::ActivityKeys::kColumnType, app::ActivityKeys::kListId, app::ActivityKeys::kSearchId})
        if (activity_->userInfo.value(key).toString() != activity.userInfo.value(key).toString())
            return false;
    return true;
}

} // namespace nuvra::shell
