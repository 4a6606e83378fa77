/*
 * Chooses what the main and column windows contain. An installed factory decides alone, and its
 * result, even null, is returned as it is; without one the shell builds simple views of its own.
 */
#include "shell/MainContent.h"

#include "app/EventBannerHost.h"
#include "shell/HomeTimelineView.h"
#include "shell/PlaceholderView.h"
#include "model/ColumnType.h"

namespace nuvra::shell {
namespace {

// A static inside a function is created on first use, so a factory can be set at any point during
// start-up.
MainContentFactory& mainFactory() {
    static MainContentFactory factory;
    return factory;
}

ColumnWindowContentFactory& columnFactory() {
    static ColumnWindowContentFactory factory;
    return factory;
}

} // namespace

void setMainContentFactory(MainContentFactory factory) {
    mainFactory() = std::move(factory);
}

QWidget* makeMainContent(const model::Account& account, app::AccountDelegate* accountDelegate) {
    // An empty std::function tests false, so setting an empty factory brings the built-in content
    // back.
    if (const MainContentFactory& factory = mainFactory())
        return factory(account, accountDelegate);
    return new app::EventBannerHost(new HomeTimelineView(account));
}

void setColumnWindowContentFactory(ColumnWindowContentFactory factory) {
    columnFactory() = std::move(factory);
}

QWidget* makeColumnWindowContent(const model::Account& account, const app::UserActivity& activity) {
    if (const ColumnWindowContentFactory& factory = columnFactory())
        return factory(account, activity);
    QString what = QStringLiteral("Column");
    // The list is checked first, so it names the column when both keys are present.
    if (activity.userInfo.contains(app::ActivityKeys::listId))
        what = QStringLiteral("List column");
    else if (activity.userInfo.contains(app::ActivityKeys::searchId))
        what = QStringLiteral("Saved search column");
    return new PlaceholderView(what, QStringLiteral("@") + account.screenName());
}

} // namespace nuvra::shell
