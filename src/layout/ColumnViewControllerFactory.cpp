/*
 * Turns a column type into the widget that serves as a navigation host's root screen. The switch
 * picks a screen class by kind; home, mentions, likes and saved searches share one timeline helper
 * that differs only in its kind and empty text. Screens that report back are given the host's
 * address before they are returned, so they arrive already wired. The constructors here are passed
 * no parent, which leaves ownership to be settled by the caller.
 */
#include "layout/ColumnViewControllerFactory.h"

#include "media/MediaTimelineView.h"
#include "settings_screens/FiltersViewController.h"
#include "timeline_screens/BookmarksViewController.h"
#include "timeline_screens/SearchView.h"
#include "messages/MessagesView.h"
#include "timeline_screens/TimelineView.h"
#include "timeline_screens/TwitterListView.h"
#include "users/LoadUserProfileView.h"

namespace nuvra::layout {

namespace {

// The docked flag is read from the host once, at construction, and passed on as a plain argument.
QWidget* timeline(NavigationHost& host, const model::Account& account, const timeline_screens::TimelineKind& kind,
                  const std::optional<model::Column>& column, const QString& emptyText) {
    auto* view = new timeline_screens::TimelineView(account, kind, column, host.docked(), emptyText);
    view->setRoutes(&host);
    view->setDelegate(&host);
    return view;
}

} // namespace

QWidget* makeColumnViewController(NavigationHost& host, const model::ColumnType& columnType,
                                  const std::optional<model::Column>& column, const model::Account& account,
                                  FloatingPresentationOptions options) {
    using Kind = model::ColumnType::Kind;
    using timeline_screens::TimelineKind;
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a newly added kind.
    switch (columnType.kind()) {
    case Kind::list: {
        auto* view = new timeline_screens::TwitterListView(account, columnType.list(), column, host.docked(),
                                                           QObject::tr("No tweets"));
        view->setRoutes(&host);
        view->setDelegate(&host);
        // A list screen takes the host in a third role as well, on top of routes and delegate.
        view->setListDelegate(&host);
        return view;
    }
    case Kind::savedSearch:
        return timeline(host, account, TimelineKind::savedSearch(columnType.savedSearch()), column,
                        QObject::tr("No tweets"));
    case Kind::hometimeline: return timeline(host, account, TimelineKind::home(), column, QObject::tr("No tweets"));
    case Kind::mentions: return timeline(host, account, TimelineKind::mentions(), column, QObject::tr("No mentions"));
    case Kind::likes: return timeline(host, account, TimelineKind::likes(), column, QObject::tr("No likes"));
    case Kind::mediaTimeline: {
        auto* view = new media::MediaTimelineView(account, columnType.mediaTimeline(), column);
        view->setRoutes(&host);
        return view;
    }
    case Kind::messages: {
        // Only this kind's own flag is tested: with options holding just focusSearchBar (0x1), the
        // test against startNewConversation (0x2) gives false.
        auto* view = new messages::MessagesView(account, host.docked(),
                                                options.testFlag(FloatingPresentationOption::startNewConversation));
        view->setDelegate(&host);
        return view;
    }
    case Kind::search: {
        auto* view = new timeline_screens::SearchView(
            account, options.testFlag(FloatingPresentationOption::focusSearchBar), host.docked());
        view->setDelegate(&host);
        return view;
    }
    case Kind::profile: {
        // The account's own profile, titled with the account's name.
        auto* screen = new users::LoadUserProfileView(account.screenName(), account, host.docked());
        screen->setRoutes(&host);
        screen->setScreenRoutes(&host);
        return screen;
    }
    case Kind::filters: return new settings_screens::FiltersViewController(account); // no delegate
    case Kind::bookmarks: {
        auto* view = new timeline_screens::BookmarksViewController(account, host.docked());
        view->setRoutes(&host);
        view->setDelegate(&host);
        return view;
    }
    }
    // Reached when the kind matches no case, so callers have to be ready for null.
    return nullptr;
}

} // namespace nuvra::layout
