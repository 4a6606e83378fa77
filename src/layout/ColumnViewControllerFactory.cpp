#include "layout/ColumnViewControllerFactory.h"

#include "layout/PlaceholderScreen.h"
#include "messages/MessagesView.h"
#include "timeline_screens/TimelineView.h"
#include "timeline_screens/TwitterListView.h"

namespace nuvra::layout {

namespace {

QWidget* timeline(NavigationHost& host, const model::Account& account, const timeline_screens::TimelineKind& kind,
                  const std::optional<model::Column>& column, const QString& emptyText) {
    auto* view = new timeline_screens::TimelineView(account, kind, column, host.docked(), emptyText);
    view->setRoutes(&host);
    view->setDelegate(&host);
    return view;
}

QWidget* placeholder(NavigationHost& host, const QString& screenName, const QString& title, QVariantMap arguments) {
    auto* screen = new PlaceholderScreen(screenName, title, arguments);
    screen->setDelegateObject(dynamic_cast<QObject*>(&host));
    return screen;
}

} // namespace

QWidget* makeColumnViewController(NavigationHost& host, const model::ColumnType& columnType,
                                  const std::optional<model::Column>& column, const model::Account& account,
                                  FloatingPresentationOptions options) {
    using Kind = model::ColumnType::Kind;
    using timeline_screens::TimelineKind;
    switch (columnType.kind()) {
    case Kind::list: {
        auto* view = new timeline_screens::TwitterListView(account, columnType.list(), column, host.docked(),
                                                           QObject::tr("No tweets"));
        view->setRoutes(&host);
        view->setDelegate(&host);
        view->setListDelegate(&host);
        return view;
    }
    case Kind::savedSearch:
        return timeline(host, account, TimelineKind::savedSearch(columnType.savedSearch()), column,
                        QObject::tr("No tweets"));
    case Kind::hometimeline: return timeline(host, account, TimelineKind::home(), column, QObject::tr("No tweets"));
    case Kind::mentions: return timeline(host, account, TimelineKind::mentions(), column, QObject::tr("No mentions"));
    case Kind::likes: return timeline(host, account, TimelineKind::likes(), column, QObject::tr("No likes"));
    case Kind::mediaTimeline:
        return placeholder(host, QStringLiteral("MediaTimelineView"), columnType.title(),
                           {{QStringLiteral("typeId"), columnType.typeId()}});
    case Kind::messages: {
        auto* view = new messages::MessagesView(account, host.docked(),
                                                options.testFlag(FloatingPresentationOption::startNewConversation));
        view->setDelegate(&host);
        return view;
    }
    case Kind::search:
        return placeholder(
            host, QStringLiteral("SearchView"), columnType.title(),
            {{QStringLiteral("docked"), host.docked()},
             {QStringLiteral("focusSearchBar"), options.testFlag(FloatingPresentationOption::focusSearchBar)}});
    case Kind::profile:
        // The account's own profile, titled with the account's name.
        return placeholder(
            host, QStringLiteral("LoadUserProfileView"), account.name(),
            {{QStringLiteral("screenName"), account.screenName()}, {QStringLiteral("docked"), host.docked()}});
    case Kind::filters: {
        auto* screen = new PlaceholderScreen(QStringLiteral("FiltersViewController"), columnType.title(),
                                             {{QStringLiteral("accountId"), account.id()}});
        return screen; // the filter screen has no delegate
    }
    case Kind::bookmarks:
        return placeholder(host, QStringLiteral("BookmarksViewController"), columnType.title(),
                           {{QStringLiteral("docked"), host.docked()}});
    }
    return nullptr;
}

} // namespace nuvra::layout
