/*
 * Drives a navigation host through the requests that screens, rows, links, previews and menus make
 * of it, and checks where each one ends up: on the host's own stack, in a window asked for through
 * activities_, in a sheet laid over the host's window, or in the browser through desktopOpened_.
 * The helpers at the top turn an opened screen into a class name, the object it reports to and the
 * values it was opened with, so that tables of cases can run through one loop. Those loops pop
 * what they pushed before the next case, because later checks count from the same depth. Tests
 * that build their own floating host delete it themselves, and the replaceable save dialog is put
 * back at the end of the tests that set it.
 */
#include "HostFixture.h"

#include "compose_screens/ComposeViewController.h"
#include "compose_screens/ReplyingToView.h"
#include "detail/LoadStatusDetailView.h"
#include "detail/ThreadViewController.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/NavigationHostViewController.h"
#include "layout/SaveFileChooser.h"
#include "media/GalleryViewController.h"
#include "media/MediaTimelineView.h"
#include "media/VideoControlsView.h"
#include "media/VideoDownloaderViewController.h"
#include "media/VideoView.h"
#include "media/VideoViewController.h"
#include "status/VideoPlayer.h"
#include "users/EditListViewController.h"
#include "users/EditProfileViewController.h"
#include "users/LoadUserProfileView.h"
#include "users/UserListView.h"
#include "users/UserTimelineView.h"
#include "users/UserTweetsView.h"
#include "kit/NavigationItem.h"
#include "messages/ConversationViewController.h"
#include "messages/MessagesView.h"
#include "model/DirectMessageEvent.h"
#include "support/AnnouncedTexts.h"
#include "model/VideoEntityVariant.h"
#include "kit/PreviewMenu.h"
#include "kit/TableView.h"
#include "status/VideoPeekController.h"
#include "status/WebPagePeekController.h"
#include "status/cells_test_support.h"
#include "timelines/TimelineUpdaters.h"
#include "timeline_screens/BookmarksViewController.h"
#include "timeline_screens/SearchResultView.h"
#include "timeline_screens/SearchView.h"
#include "timeline_screens/TimelineView.h"
#include "settings_screens/FiltersViewController.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>

using namespace nuvra::app;

using namespace layouttest;

namespace {

// The display name is the screen name in capitals, so "anna" is called "ANNA" and a check that
// reads the wrong one of the two fails.
model::User user(const QString& id, const QString& screenName) {
    model::User made = model::User::make();
    made.setId(id);
    made.setScreenName(screenName);
    made.setName(screenName.toUpper());
    return made;
}

// The author is the same anna with id 7 whatever the status id, which is why a reply to one of
// these statuses is later expected to be titled "Replying to @anna".
model::Status status(const QString& id) {
    model::Status made = model::Status::make();
    made.setId(id);
    made.setAccountId(kDemo);
    made.setUser(user(QStringLiteral("7"), QStringLiteral("anna")));
    return made;
}

// The name a pushed screen goes by: its class.
QString nameOf(QWidget* screen) {
    // className() gives the name with its namespaces, and section with index -1 keeps what follows
    // the last "::", so a name ending in "detail::LoadStatusDetailView" becomes
    // "LoadStatusDetailView".
    return QString::fromLatin1(screen->metaObject()->className()).section(QStringLiteral("::"), -1);
}

// What a pushed screen reports to: a screen of rows its routes.
QObject* reportsTo(QWidget* screen) {
    // Routes are interface pointers, whose address can differ from that of the object behind them.
    // The dynamic_cast to QObject finds that object, so callers can compare the result with host_
    // directly; a null route stays null and fails that comparison.
    if (auto* timeline = qobject_cast<timeline_screens::TimelineView*>(screen))
        return dynamic_cast<QObject*>(timeline->routes());
    // The detail screen has two sets of routes. Unless both lead to one object the answer is null,
    // so a screen with just one of them wired to the host does not pass.
    if (auto* detail = qobject_cast<detail::LoadStatusDetailView*>(screen))
        return dynamic_cast<QObject*>(detail->routes()) == dynamic_cast<QObject*>(detail->screenRoutes())
                   ? dynamic_cast<QObject*>(detail->routes())
                   : nullptr;
    if (auto* thread = qobject_cast<detail::ThreadViewController*>(screen))
        return dynamic_cast<QObject*>(thread->routes());
    if (auto* profile = qobject_cast<users::LoadUserProfileView*>(screen)) {
        // The profile asks for its screens through its screen routes, its rows through its row
        // routes: both are the host.
        QObject* screenRoutes = dynamic_cast<QObject*>(profile->screenRoutes());
        return screenRoutes == dynamic_cast<QObject*>(profile->routes()) ? screenRoutes : nullptr;
    }
    if (auto* users = qobject_cast<users::UserListView*>(screen))
        return dynamic_cast<QObject*>(users->routes());
    if (auto* timeline = qobject_cast<users::UserTimelineView*>(screen))
        return dynamic_cast<QObject*>(timeline->routes());
    if (auto* tweets = qobject_cast<users::UserTweetsView*>(screen))
        return dynamic_cast<QObject*>(tweets->routes());
    // The single pointer returned here stands for seven: routes and screen routes of the two
    // timelines, and the results' own delegate, screen routes and routes. One that differs turns
    // the answer into null.
    if (auto* results = qobject_cast<timeline_screens::SearchResultView*>(screen)) {
        // The results report to the host, and so do both status timelines.
        for (timeline_screens::TimelineView* timeline :
             {results->recentViewController(), results->popularViewController()})
            if (dynamic_cast<QObject*>(timeline->routes()) != dynamic_cast<QObject*>(results->routes()) ||
                dynamic_cast<QObject*>(timeline->screenRoutes()) != dynamic_cast<QObject*>(results->routes()))
                return nullptr;
        if (dynamic_cast<QObject*>(results->delegate()) != dynamic_cast<QObject*>(results->routes()) ||
            dynamic_cast<QObject*>(results->screenRoutes()) != dynamic_cast<QObject*>(results->routes()))
            return nullptr;
        return dynamic_cast<QObject*>(results->routes());
    }
    // For the search screen the screen routes are what is compared; it has no rows' routes to
    // check here.
    if (auto* search = qobject_cast<timeline_screens::SearchView*>(screen))
        return dynamic_cast<QObject*>(search->screenRoutes());
    if (auto* bookmarks = qobject_cast<timeline_screens::BookmarksViewController*>(screen))
        return dynamic_cast<QObject*>(bookmarks->routes());
    if (auto* conversation = qobject_cast<messages::ConversationViewController*>(screen))
        return dynamic_cast<QObject*>(conversation->routes());
    // A class without a branch above answers null, so comparing it with host_ fails. A new screen
    // added to one of the tables needs its branch here first.
    return nullptr;
}

// What a pushed screen was opened with.
QVariant argumentOf(QWidget* screen, const QString& key) {
    // A profile asked for another key than these three falls through to the checks below, so
    // "title" still works for it.
    if (auto* profile = qobject_cast<users::LoadUserProfileView*>(screen)) {
        if (key == QLatin1String("screenName"))
            return profile->screenName();
        // A profile opened by screen name alone may have no user yet. It then gives an invalid
        // value, and the table rows that open by name list no "userId".
        if (key == QLatin1String("userId"))
            return profile->user() ? QVariant(profile->user()->id()) : QVariant();
        if (key == QLatin1String("docked"))
            return profile->docked();
    }
    // Two classes carry a status: the detail screen keeps the id itself, the thread the whole
    // status. For another class the lookup goes on and ends in an invalid value.
    if (key == QLatin1String("statusId")) {
        if (auto* detail = qobject_cast<detail::LoadStatusDetailView*>(screen))
            return detail->statusId();
        if (auto* thread = qobject_cast<detail::ThreadViewController*>(screen))
            return thread->status().id();
    }
    if (auto* results = qobject_cast<timeline_screens::SearchResultView*>(screen);
        results && key == QLatin1String("query"))
        return results->query();
    if (auto* conversation = qobject_cast<messages::ConversationViewController*>(screen)) {
        if (key == QLatin1String("screenName"))
            return conversation->user().screenName();
        if (key == QLatin1String("userId"))
            return conversation->user().id();
    }
    // The title comes from the navigation item and not from the screen's class, so this key serves
    // the user lists and user timelines that have no branch of their own.
    if (key == QLatin1String("title"))
        return kit::NavigationItem::of(screen)->title();
    // An invalid QVariant differs from the strings and booleans the tables expect, so a misspelt
    // key shows up as a mismatch instead of passing unnoticed.
    return {};
}

TEST_F(HostTest, EveryRouteOpensItsScreenOnTheColumnsStackWiredToTheColumn) {
    const model::User anna = user(QStringLiteral("7"), QStringLiteral("anna"));
    model::TwitterList list = model::TwitterList::make();
    list.setId(QStringLiteral("55"));
    // One request and what it must lead to: what labels the failure messages, open makes the
    // request, screen is the class name without namespaces, and arguments are keys that argumentOf
    // understands.
    struct Route {
        const char* what;
        std::function<void(NavigationHost&)> open;
        const char* screen;
        QVariantMap arguments;
    };
    const QList<Route> routes = {
        {"status",
         [](NavigationHost& h) { h.showStatus(status(QStringLiteral("123"))); },
         "LoadStatusDetailView",
         {{"statusId", "123"}}},
        {"status id",
         [](NavigationHost& h) { h.showStatus(QStringLiteral("9")); },
         "LoadStatusDetailView",
         {{"statusId", "9"}}},
        {"user",
         [&](NavigationHost& h) { h.showUser(anna); },
         "LoadUserProfileView",
         {{"screenName", "anna"}, {"userId", "7"}, {"docked", true}}},
        {"screen name",
         [](NavigationHost& h) { h.showUser(QStringLiteral("bob")); },
         "LoadUserProfileView",
         {{"screenName", "bob"}, {"docked", true}}},
        {"search",
         [](NavigationHost& h) { h.showSearch(QStringLiteral("#qt")); },
         "SearchResultView",
         {{"query", "#qt"}}},
        {"thread",
         [](NavigationHost& h) { h.showThread(status(QStringLiteral("5"))); },
         "ThreadViewController",
         {{"statusId", "5"}}},
        {"conversation",
         [&](NavigationHost& h) { h.showConversation(anna); },
         "ConversationViewController",
         {{"screenName", "anna"}, {"userId", "7"}}},
        {"message",
         [&](NavigationHost& h) { h.sendMessage(anna); },
         "ConversationViewController",
         {{"screenName", "anna"}, {"userId", "7"}}},
        {"members", [&](NavigationHost& h) { h.showMembers(list); }, "UserListView", {{"title", "Members"}}},
        {"retweeters",
         [](NavigationHost& h) { h.showRetweeters(status(QStringLiteral("8"))); },
         "UserListView",
         {{"title", "Recent Retweets"}}},
        {"followers", [&](NavigationHost& h) { h.showFollowers(anna); }, "UserListView", {{"title", "Followers"}}},
        {"following", [&](NavigationHost& h) { h.showFollowing(anna); }, "UserListView", {{"title", "Following"}}},
        {"tweets", [&](NavigationHost& h) { h.showTweets(anna); }, "UserTweetsView", {{"title", "@anna"}}},
        {"mentions", [&](NavigationHost& h) { h.showMentions(anna); }, "UserTimelineView", {{"title", "Mentions"}}},
        {"likes", [&](NavigationHost& h) { h.showLikes(anna); }, "UserTimelineView", {{"title", "Likes"}}},
        {"row's user",
         [&](NavigationHost& h) { h.didSelectUser(anna); },
         "LoadUserProfileView",
         {{"screenName", "anna"}}},
        {"row's status",
         [](NavigationHost& h) { h.didSelectStatus(status(QStringLiteral("77"))); },
         "LoadStatusDetailView",
         {{"statusId", "77"}}},
        {"hashtag link",
         [](NavigationHost& h) { h.didSelectLink(*status::StatusLink::fromValue(QStringLiteral("hashtag://Qt"))); },
         "SearchResultView",
         {{"query", "#Qt"}}},
        {"user link",
         [](NavigationHost& h) { h.didSelectLink(*status::StatusLink::fromValue(QStringLiteral("user://12/carol"))); },
         "LoadUserProfileView",
         {{"screenName", "carol"}}},
    };
    for (const Route& route : routes) {
        const int before = host_->count();
        route.open(*host_);
        // This stops the test instead of going on: if nothing was pushed, topScreen() would still
        // be the earlier screen and the checks below would describe the wrong one.
        ASSERT_EQ(host_->count(), before + 1) << route.what;
        QWidget* screen = host_->topScreen();
        ASSERT_TRUE(screen) << route.what;
        EXPECT_EQ(nameOf(screen), QString::fromLatin1(route.screen)) << route.what;
        // Just the keys a row lists are compared, so a row can leave out what its route does not
        // decide.
        for (auto it = route.arguments.begin(); it != route.arguments.end(); ++it)
            EXPECT_EQ(argumentOf(screen, it.key()), it.value()) << route.what << " " << it.key().toStdString();
        // A results screen has its query compared even if its row lists none: value() then yields
        // an empty string, and a real query does not match it.
        if (auto* results = qobject_cast<timeline_screens::SearchResultView*>(screen)) {
            EXPECT_EQ(results->query(), route.arguments.value(QStringLiteral("query")).toString()) << route.what;
        }
        EXPECT_EQ(reportsTo(screen), host_) << route.what;
        // Takes the screen off again, so the stack does not grow from one row of the table to the
        // next.
        host_->pop(false);
    }
    // None of the routes in the table may ask for a window; they all stay on the column's stack.
    EXPECT_TRUE(activities_.isEmpty());
}

TEST_F(HostTest, ASearchGoesOutWithoutTheBlanksAroundItAndABlankOneOpensNothing) {
    host_->showSearch(QStringLiteral("   "));
    host_->showSearch(QString());
    // The one screen counted is the root that the host already has. Neither the blanks nor the
    // null string may add to it.
    EXPECT_EQ(host_->count(), 1);
    host_->showSearch(QStringLiteral("  a&b #c  "));
    auto* results = qobject_cast<timeline_screens::SearchResultView*>(host_->topScreen());
    ASSERT_TRUE(results);
    // The blanks go from the two ends only. The inner one stays, and so do "&" and "#", which
    // would have been changed if the query were already encoded for an address at this point.
    EXPECT_EQ(results->query(), QStringLiteral("a&b #c"));
}

TEST_F(HostTest, AHashtagsPreviewIsItsSearchResultsWiredToTheColumn) {
    // The item carries the tag without its "#"; the preview is expected to add it, giving "#Qt".
    status::ContextMenuItem item{status::ContextMenuItem::Hashtag{host_, QPoint(), QStringLiteral("Qt")}};
    QWidget* preview = host_->previewController(item);
    auto* results = qobject_cast<timeline_screens::SearchResultView*>(preview);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->query(), QStringLiteral("#Qt"));
    EXPECT_EQ(reportsTo(results), host_);
    host_->commitPreview(preview);
    // The very widget that served as preview becomes the top screen. It is not built a second
    // time, so what it has loaded or scrolled to stays.
    EXPECT_EQ(host_->topScreen(), preview);
    // Updaters are filed under the account and not under the host, so they are removed by hand;
    // otherwise they would still be there for a later test that uses the same account.
    timelines::removeUpdaters(kDemo);
}

// Each context menu's preview is the real screen it stands for, wired to the column; committed, it
// opens: a screen goes on the column's stack, a picture or video in the gallery window, and the web
// page's card (a click on it, as the user commits) in the browser, for web addresses only.
TEST_F(HostTest, EveryPreviewIsItsRealScreenAndItsCommitOpensIt) {
    using Item = status::ContextMenuItem;
    // Same shape as the table of routes, with a context menu item in place of a call.
    struct Preview {
        const char* what;
        Item item;
        const char* screen;
        QVariantMap arguments;
    };
    // The mention holds just a screen name and an id, not a whole user, so its row expects "bob"
    // but no "userId". The first row has the full user and expects both.
    const QList<Preview> screens = {
        {"user",
         Item{Item::User{host_, QPoint(), user(QStringLiteral("7"), QStringLiteral("anna"))}},
         "LoadUserProfileView",
         {{"screenName", "anna"}, {"userId", "7"}, {"docked", true}}},
        {"mention",
         Item{Item::User{host_, QPoint(), status::ContextMenuScreenName{QStringLiteral("bob"), QStringLiteral("12")}}},
         "LoadUserProfileView",
         {{"screenName", "bob"}, {"docked", true}}},
        {"status",
         Item{Item::Status{host_, status(QStringLiteral("77"))}},
         "LoadStatusDetailView",
         {{"statusId", "77"}}},
        {"hashtag", Item{Item::Hashtag{host_, QPoint(), QStringLiteral("Qt")}}, "SearchResultView", {{"query", "#Qt"}}},
    };
    // For each item the preview is checked before it is committed, so the wiring to the column
    // must be in place while the screen is still only a preview.
    for (const Preview& preview : screens) {
        QWidget* screen = host_->previewController(preview.item);
        ASSERT_TRUE(screen) << preview.what;
        EXPECT_EQ(nameOf(screen), QString::fromLatin1(preview.screen)) << preview.what;
        for (auto it = preview.arguments.begin(); it != preview.arguments.end(); ++it)
            EXPECT_EQ(argumentOf(screen, it.key()), it.value()) << preview.what << " " << it.key().toStdString();
        EXPECT_EQ(reportsTo(screen), host_) << preview.what;
        host_->commitPreview(screen);
        // Two is the root plus the committed screen. The pop at the end of the round restores one,
        // which the next round relies on.
        ASSERT_EQ(host_->count(), 2) << preview.what;
        EXPECT_EQ(host_->topScreen(), screen) << preview.what;
        host_->pop(false);
    }

    model::MediaEntity photo = model::MediaEntity::make();
    photo.setType(model::MediaEntity::Type::photo);
    photo.setMediaUrl(QStringLiteral("https://pbs.example/1.jpg"));
    model::MediaEntity video = model::MediaEntity::make();
    video.setType(model::MediaEntity::Type::video);
    video.setMediaUrl(QStringLiteral("https://video.example/1.jpg"));
    model::VideoEntityVariant mp4 = model::VideoEntityVariant::make();
    mp4.setContentType(QStringLiteral("video/mp4"));
    mp4.setBitrate(832000);
    mp4.setUrl(QStringLiteral("https://video.example/1.mp4"));
    // This counts on variants() giving access to the entity's own list, since the append goes
    // through a temporary. The gallery activity further down is expected to carry this variant's
    // address.
    video.variants().append(mp4);
    // The same photo stands twice in the list, so the address cannot tell the two apart. The
    // position 1, the second picture, has to travel with the request.
    QWidget* picture = host_->previewController(Item{Item::ImageEntity{host_, 1, {photo, photo}, std::nullopt}});
    EXPECT_EQ(nameOf(picture), QStringLiteral("ImagePeekController"));
    host_->commitPreview(picture);
    QWidget* clip = host_->previewController(Item{Item::VideoEntity{host_, video, std::nullopt}});
    // dynamic_cast goes by the C++ type itself, so unlike qobject_cast it does not need the class
    // to have a meta-object of its own.
    EXPECT_TRUE(dynamic_cast<status::VideoPeekController*>(clip));
    host_->commitPreview(clip);
    // The order of the commits is the order of the activities: the picture is at 0, the clip at 1.
    // The size is asserted because both are indexed next.
    ASSERT_EQ(activities_.size(), 2);
    EXPECT_EQ(activities_[0].activityType, ActivityTypes::kGallery);
    EXPECT_EQ(activities_[0].userInfo.value(ActivityKeys::kPosition).toInt(), 1);
    EXPECT_EQ(activities_[1].activityType, ActivityTypes::kGallery);
    // The window is given the address of the mp4 to play, not the video's still picture, which is
    // the entity's mediaUrl.
    EXPECT_EQ(activities_[1].userInfo.value(ActivityKeys::kVideoUrl).toString(), *mp4.url());
    EXPECT_EQ(host_->count(), 1) << "the pictures open in a window of their own";

    // The web page: its card from the service's page, committed by a click on it.
    const QUrl article = service->baseUrl().resolved(QUrl(QStringLiteral("pages/article.html")));
    // Has a host and a path like the article's and differs in its scheme, which is what decides
    // whether a commit may reach the browser.
    const QUrl elsewhere(QStringLiteral("ftp://files.example/article.html"));
    for (const QUrl& url : {article, elsewhere}) {
        const Item item{Item::Url{host_, QPoint(), url}};
        auto* card = qobject_cast<status::WebPagePeekController*>(host_->previewController(item));
        ASSERT_TRUE(card) << url.toString().toStdString();
        EXPECT_EQ(card->addressLabel()->text(), url.toString());
        // Menu and presenter are held by QPointer because closing the popup may delete them; the
        // waits below can then test the pointers instead of touching a deleted object.
        QPointer<QMenu> menu = host_->contextMenu(item);
        ASSERT_TRUE(menu);
        QPointer<kit::PreviewMenu> presenter = new kit::PreviewMenu(menu, card, host_);
        // The test connects the signal to commitPreview itself, so a click on the card takes the
        // path from the presenter to the host.
        QObject::connect(presenter, &kit::PreviewMenu::committed, host_,
                         [this](QWidget* committed) { host_->commitPreview(committed); });
        presenter->popup(host_->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(
            waitFor([&] { return presenter && presenter->previewFrame() && presenter->previewFrame()->isVisible(); }));
        // Loading is awaited for the article alone, which the test service can serve. The ftp
        // address has just its label checked, and its commit must be refused whatever state the
        // card is in.
        if (url == article) {
            ASSERT_TRUE(waitFor([&] { return card->state() == status::WebPagePeekController::State::loaded; }));
            EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("How Lists Stay Fast"));
        }
        // While a popup is open, Qt hands it the clicks that fall outside it as well. The click is
        // therefore sent to the menu, at the middle of the preview frame, converted from screen
        // coordinates to the menu's.
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->mapFromGlobal(presenter->previewFrame()->geometry().center()));
        // Done when the menu is deleted or just hidden; either ends the round, and the next one
        // opens its own.
        ASSERT_TRUE(waitFor([&] { return !menu || !menu->isVisible(); }));
    }
    EXPECT_EQ(desktopOpened_, QList<QUrl>{article}) << "only the web address goes to the browser";
    EXPECT_EQ(host_->count(), 1);
    // Still the picture and the clip from before: committing a web page asks for no window of the
    // application.
    EXPECT_EQ(activities_.size(), 2);
    QPointer<QMenu> refused = host_->findChild<QMenu*>(QStringLiteral("refusedLinkMenu"));
    ASSERT_TRUE(refused) << "the other address is refused, saying so";
    // An open popup keeps taking mouse and keyboard input, so it is closed before the test ends.
    refused->close();
    timelines::removeUpdaters(kDemo);
}

// Each call here must return without pushing a screen or asking for a window, which the two checks
// at the end establish for all of them together.
TEST_F(HostTest, RoutesThatOpenNothing) {
    host_->didSelectConversationOf(status(QStringLiteral("1")));
    host_->didSelectConversation(model::DirectMessageEvent::make());
    // The address still parses as a link, as the dereference requires, but has no screen name
    // after the id, so there is no profile to open.
    host_->didSelectLink(*status::StatusLink::fromValue(QStringLiteral("user://12/")));
    host_->showHeader(user(QStringLiteral("7"), QStringLiteral("anna")));
    host_->showMenu(); // the desktop column has no menu
    EXPECT_EQ(host_->count(), 1);
    EXPECT_TRUE(activities_.isEmpty());
}

// The host of a docked column does not present these screens itself: it describes each one in an
// activity, with the ids and values the new window needs. Five requests give five activities, in
// the order they were made.
TEST_F(HostTest, TheDesktopColumnOpensComposerAndMediaInWindowsOfTheirOwn) {
    model::MediaEntity photo = model::MediaEntity::make();
    photo.setType(model::MediaEntity::Type::photo);
    photo.setMediaUrl(QStringLiteral("https://pbs.example/1.jpg"));
    host_->reply(status(QStringLiteral("31")));
    host_->quote(status(QStringLiteral("32")));
    host_->mention(user(QStringLiteral("7"), QStringLiteral("anna")));
    host_->didSelectImage(1, {photo, photo});
    host_->didSelectMedia(photo, status(QStringLiteral("3")));
    ASSERT_EQ(activities_.size(), 5);
    EXPECT_EQ(activities_[0].activityType, ActivityTypes::kCompose);
    EXPECT_EQ(activities_[0].userInfo.value(ActivityKeys::kInReplyToId), QStringLiteral("31"));
    EXPECT_EQ(activities_[1].userInfo.value(ActivityKeys::kQuotingId), QStringLiteral("32"));
    // The blank after the name belongs to the text, so that typing can go on right behind the
    // mention.
    EXPECT_EQ(activities_[2].userInfo.value(ActivityKeys::kInitialText), QStringLiteral("@anna "));
    EXPECT_EQ(activities_[3].activityType, ActivityTypes::kGallery);
    EXPECT_EQ(activities_[3].userInfo.value(ActivityKeys::kPosition).toInt(), 1);
    EXPECT_EQ(activities_[4].activityType, ActivityTypes::kGallery);
    // A window of its own cannot ask the column whose account it acts for, so the account id has
    // to be in each activity, whatever its type.
    for (const UserActivity& activity : activities_)
        EXPECT_EQ(activity.userInfo.value(ActivityKeys::kAccountId), kDemo);
    EXPECT_EQ(host_->count(), 1) << "the column's stack does not change";
}

// A video preview committed while it plays opens the player where the preview was, not at the
// start.
TEST_F(HostTest, ACommittedVideoPreviewOpensThePlayerWhereThePreviewPlayed) {
    // Playback comes from a module loaded at run time, whose path the build supplies. Without it
    // neither the preview nor the player would move, and the waits below would run out.
    ASSERT_TRUE(status::loadVideoModule(QStringLiteral(NUVRA_VIDEO_MODULE)));
    // Passing false makes a floating host, which presents the player over itself, so the test can
    // find it among the host's children. A docked host would answer with an activity.
    auto* floating = new NavigationHostViewController(account_, false);
    floating->resize(400, 600);
    floating->push(new QWidget);
    // The qualified call runs QWidget's own show(), whatever the host class declares under that
    // name.
    floating->QWidget::show();
    model::MediaEntity video = model::MediaEntity::make();
    video.setType(model::MediaEntity::Type::video);
    video.setMediaUrl(QStringLiteral("https://video.example/1.jpg"));
    model::VideoEntityVariant mp4 = model::VideoEntityVariant::make();
    mp4.setContentType(QStringLiteral("video/mp4"));
    mp4.setBitrate(832000);
    // Unlike the made-up addresses elsewhere, this one must really play, so it points at a clip on
    // the test service.
    mp4.setUrl(service->baseUrl().resolved(QUrl(QStringLiteral("media/sample-320x180.mp4"))).toString());
    video.variants().append(mp4);

    auto* preview = dynamic_cast<status::VideoPeekController*>(floating->previewController(
        status::ContextMenuItem{status::ContextMenuItem::VideoEntity{floating, video, std::nullopt}}));
    ASSERT_TRUE(preview);
    preview->resize(320, 180);
    preview->show();
    // The time is empty until the clip has one, and value_or(0) counts that as the start. The
    // preview must reach 1500 ms, far enough in that a player starting at 0 can be told from one
    // starting at the right place.
    ASSERT_TRUE(waitFor([&] { return preview->currentTimeMs().value_or(0) >= 1500; }, 20000));
    // Read before the commit. The preview may run on a little until the player takes over, so the
    // comparisons below leave some room around this value.
    const qint64 at = *preview->currentTimeMs();
    floating->commitPreview(preview);

    auto* player = floating->findChild<media::VideoViewController*>();
    ASSERT_TRUE(player);
    // What the player reports until it is where the preview was: it starts there, so nothing of the
    // stretch before it plays on the way.
    std::vector<qint64> reported;
    // The signal gives seconds, stored as milliseconds, so 1.5 becomes 1500. The handler writes to
    // a local vector, which stays valid because the host, and the player with it, is deleted
    // before the vector goes.
    QObject::connect(player->videoView(), &media::VideoView::didChangeTime, player,
                     [&](double seconds) { reported.push_back(qint64(seconds * 1000)); });
    // Up to 100 ms early is accepted: for a preview left at 1500 the wait ends with the first
    // report of 1400 or more.
    ASSERT_TRUE(waitFor([&] { return !reported.empty() && reported.back() >= at - 100; }, 20000));
    ASSERT_FALSE(player->videoView()->hasFailed());
    // Reports near zero are let through, as the player may give one before it has moved. For 1500
    // the forbidden stretch is 301 to 1199; a report inside it means the player ran through the
    // beginning. That stretch exists only while the preview's time is above 600, which the wait
    // for 1500 ensures.
    for (const qint64 position : reported)
        EXPECT_FALSE(position > 300 && position < at - 300) << position << " on the way to " << at;
    // The host has no parent, so the test owns it. Deleting it also removes the player it
    // presented.
    delete floating;
}

// The counterpart to the docked column: the same requests, made of a floating host, appear as
// sheets over it and leave activities_ empty.
TEST_F(HostTest, AFloatingHostPresentsComposerAndMediaOverItself) {
    auto* floating = new NavigationHostViewController(account_, false);
    floating->resize(400, 600);
    floating->push(new QWidget);
    floating->QWidget::show();
    model::MediaEntity video = model::MediaEntity::make();
    video.setType(model::MediaEntity::Type::video);
    video.setMediaUrl(QStringLiteral("https://video.example/1.jpg"));
    model::MediaEntity outside = model::MediaEntity::make();
    outside.setType(model::MediaEntity::Type::youtube);
    outside.setExpandedUrl(QStringLiteral("https://www.youtube.com/watch?v=x"));
    // Lists the class names of the screens now presented. Only the direct children of each sheet
    // are named; a deeper search would add the widgets inside the screens as well.
    const auto presented = [&] {
        QStringList names;
        for (QDialog* sheet : floating->findChildren<QDialog*>(QStringLiteral("presentedSheet")))
            for (QWidget* screen : sheet->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                names.append(nameOf(screen));
        return names;
    };
    model::MediaEntity photo = model::MediaEntity::make();
    photo.setType(model::MediaEntity::Type::photo);
    photo.setMediaUrl(QStringLiteral("https://pbs.example/1.jpg"));
    floating->reply(status(QStringLiteral("31")));
    // The member of the second argument is named, so the start time, 12000 ms, is set and the
    // remaining options keep their defaults.
    floating->showMedia(video, {.startTimeMs = 12000});
    floating->showImages({photo, photo}, 1);
    floating->editProfile();
    floating->showMedia(outside);
    floating->showMedia(photo, {.status = status(QStringLiteral("33"))});
    // Six requests, five sheets: the fifth, the outside video, goes to the browser and must leave
    // no gap or empty sheet here. Both ways of showing photos end in the same pager class.
    EXPECT_EQ(presented(),
              (QStringList{QStringLiteral("ComposeViewController"), QStringLiteral("VideoViewController"),
                           QStringLiteral("GalleryViewController"), QStringLiteral("EditProfileViewController"),
                           QStringLiteral("GalleryViewController")}));
    const QList<media::GalleryViewController*> pagers = floating->findChildren<media::GalleryViewController*>();
    // The first pager comes from showImages and the second from showMedia with a status. The
    // checks below tell them apart by this order.
    ASSERT_EQ(pagers.size(), 2);
    EXPECT_EQ(pagers[0]->currentIndex(), 1) << "the pager opens at the picture tapped";
    EXPECT_EQ(pagers[0]->entities().size(), 2);
    ASSERT_TRUE(pagers[1]->entities()[0].status);
    EXPECT_EQ(pagers[1]->entities()[0].status->id(), QStringLiteral("33"));
    const auto* player = floating->findChild<media::VideoViewController*>();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->entity().mediaUrl(), video.mediaUrl());
    // Both are callbacks that the host fills in; one left empty would count as false here.
    EXPECT_TRUE(player->shareLink && player->shareFile) << "the player shares through the host";
    // A click on the pager's status closes the pager and opens the status in the column.
    pagers[1]->didSelectStatus(*pagers[1]->entities()[0].status);
    // The status goes on the stack of the host beneath the sheets, not into a sheet of its own.
    EXPECT_EQ(nameOf(floating->topScreen()), QStringLiteral("LoadStatusDetailView"));
    EXPECT_EQ(desktopOpened_, (QList<QUrl>{QUrl(QStringLiteral("https://www.youtube.com/watch?v=x"))}))
        << "a link to an outside video service opens by the browser setting";
    // The composer is the real one, answering the status it was asked to reply to.
    auto* composer = floating->findChild<compose_screens::ComposeViewController*>();
    ASSERT_NE(composer, nullptr);
    // The composer holds the status itself, where the docked column could pass on only its id.
    EXPECT_EQ(composer->inReplyTo().id(), QStringLiteral("31"));
    EXPECT_EQ(composer->account().id(), kDemo);
    EXPECT_EQ(composer->replyingToView()->title(), QStringLiteral("Replying to @anna"));
    EXPECT_EQ(floating->findChildren<users::EditProfileViewController*>().size(), 1);
    floating->showUser(QStringLiteral("bob"));
    // The same route gives docked as true in a column, so this value must follow the kind of host
    // and not the screen.
    EXPECT_EQ(argumentOf(floating->topScreen(), QStringLiteral("docked")), false);
    EXPECT_TRUE(activities_.isEmpty());
    delete floating;
}

// Unlike the composer, the edit form is presented over the window even by a docked column, so it
// is looked up from host_->window() and not through activities_.
TEST_F(HostTest, AListsEditFormIsPresentedOverTheColumn) {
    model::TwitterList list = model::TwitterList::make();
    list.setId(QStringLiteral("55"));
    list.setName(QStringLiteral("Qt folks"));
    host_->editList(list);
    const QList<users::EditListViewController*> forms = host_->window()->findChildren<users::EditListViewController*>();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_TRUE(forms[0]->isVisible());
    EXPECT_EQ(forms[0]->nameRow()->textField()->text(), QStringLiteral("Qt folks"));
    EXPECT_EQ(host_->count(), 1) << "the column's stack does not change";
    // Closes the form, so it does not stay open over the window when the test is over.
    forms[0]->dismiss();
}

TEST_F(HostTest, TheColumnFactoryBuildsEachKindsRootScreenWiredToTheHost) {
    // The class name decides which checks apply. A title is compared where a timeline view is
    // expected.
    struct Case {
        model::ColumnType::Kind kind;
        const char* screen; // empty: a timeline view
        const char* title;
    };
    const Case cases[] = {
        {model::ColumnType::Kind::hometimeline, "", "Timeline"},
        {model::ColumnType::Kind::mentions, "", "Mentions"},
        {model::ColumnType::Kind::likes, "", "Likes"},
        {model::ColumnType::Kind::search, "SearchView", nullptr},
        {model::ColumnType::Kind::profile, "LoadUserProfileView", "Nuvra Demo"},
        {model::ColumnType::Kind::filters, "FiltersViewController", nullptr},
        {model::ColumnType::Kind::bookmarks, "BookmarksViewController", nullptr},
    };
    for (const Case& c : cases) {
        // The root screen is built but not pushed, so no host takes it over and the unique_ptr
        // frees it at the end of each round. The search bar option goes to every kind, and the
        // search branch is the one that looks at it.
        std::unique_ptr<QWidget> root(makeColumnViewController(*host_, model::ColumnType::plain(c.kind), std::nullopt,
                                                               account_, FloatingPresentationOption::focusSearchBar));
        ASSERT_TRUE(root);
        if (QString::fromLatin1(c.screen).isEmpty()) {
            auto* timeline = qobject_cast<timeline_screens::TimelineView*>(root.get());
            ASSERT_TRUE(timeline) << c.title;
            EXPECT_EQ(reportsTo(timeline), host_);
            // reportsTo covers just the routes of a timeline, so its screen routes are compared
            // here. The cast picks the host's ScreenRoutes part, which makes both sides the same
            // pointer type.
            EXPECT_EQ(timeline->screenRoutes(), static_cast<status::ScreenRoutes*>(host_));
            EXPECT_EQ(timeline->title(), QString::fromLatin1(c.title));
            EXPECT_TRUE(timeline->docked());
            continue;
        }
        if (auto* profile = qobject_cast<users::LoadUserProfileView*>(root.get())) {
            EXPECT_EQ(nameOf(profile), QString::fromLatin1(c.screen));
            EXPECT_EQ(profile->screenName(), account_.screenName()) << "the account's own profile";
            EXPECT_EQ(reportsTo(profile), host_);
            EXPECT_TRUE(profile->docked());
            continue;
        }
        // Handled without reportsTo, which has no branch for this class and would answer null.
        if (c.kind == model::ColumnType::Kind::filters) {
            // The real screen, for the column's account; it reports to no one.
            auto* filters = qobject_cast<settings_screens::FiltersViewController*>(root.get());
            ASSERT_TRUE(filters) << c.screen;
            EXPECT_EQ(nameOf(filters), QString::fromLatin1(c.screen));
            EXPECT_EQ(filters->windowTitle(), QStringLiteral("Mute filters"));
            continue;
        }
        if (c.kind == model::ColumnType::Kind::search) {
            auto* search = qobject_cast<timeline_screens::SearchView*>(root.get());
            ASSERT_TRUE(search);
            EXPECT_EQ(reportsTo(search), host_);
            EXPECT_TRUE(search->focusSearchBar());
            EXPECT_TRUE(search->docked());
            continue;
        }
        if (c.kind == model::ColumnType::Kind::bookmarks) {
            auto* bookmarks = qobject_cast<timeline_screens::BookmarksViewController*>(root.get());
            ASSERT_TRUE(bookmarks);
            EXPECT_EQ(reportsTo(bookmarks), host_);
            EXPECT_EQ(bookmarks->screenRoutes(), static_cast<status::ScreenRoutes*>(host_));
            EXPECT_TRUE(bookmarks->docked());
            continue;
        }
        // Every branch above ends with continue, so this is reached only by a kind added to the
        // table without checks. It then fails instead of passing untested.
        ADD_FAILURE() << "no check for the root screen of " << c.screen;
    }
    // The media column of the home timeline: the media grid, its tiles asking the host.
    std::unique_ptr<QWidget> media(makeColumnViewController(
        *host_, model::ColumnType::ofMediaTimeline(model::MediaTimeline::homeTimeline()), std::nullopt, account_));
    // The local variable called media does not hide the namespace: a name in front of "::" is
    // looked up among namespaces and types, not variables.
    auto* grid = qobject_cast<media::MediaTimelineView*>(media.get());
    ASSERT_TRUE(grid);
    // reportsTo has no branch for the grid, so the routes are cast here in the same way.
    EXPECT_EQ(dynamic_cast<QObject*>(grid->routes()), host_);
    EXPECT_EQ(grid->title(), QStringLiteral("Timeline"));
    timelines::removeUpdaters(kDemo);
}

TEST_F(HostTest, TheMessagesColumnIsTheConversationListWiredToTheHost) {
    // Runs once without options and once with the option set, so the flag on the list is seen to
    // follow the request both ways and not to be fixed at one value.
    for (const auto options : {FloatingPresentationOptions(),
                               FloatingPresentationOptions(FloatingPresentationOption::startNewConversation)}) {
        std::unique_ptr<QWidget> root(makeColumnViewController(
            *host_, model::ColumnType::plain(model::ColumnType::Kind::messages), std::nullopt, account_, options));
        auto* list = qobject_cast<messages::MessagesView*>(root.get());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->screenRoutes(), static_cast<status::ScreenRoutes*>(host_));
        EXPECT_TRUE(list->docked());
        EXPECT_EQ(list->startNewConversationOnLaunch(),
                  options.testFlag(FloatingPresentationOption::startNewConversation));
        EXPECT_EQ(list->account().id(), kDemo);
        // What the list asks opens the conversation on the column's stack, wired to the host.
        const int before = host_->count();
        // Goes through the routes the list was given, as the list itself would, and not straight
        // to host_. A list wired to something else would push nothing here.
        list->screenRoutes()->showConversation(user(QStringLiteral("7"), QStringLiteral("anna")));
        ASSERT_EQ(host_->count(), before + 1);
        auto* conversation = qobject_cast<messages::ConversationViewController*>(host_->topScreen());
        ASSERT_TRUE(conversation);
        EXPECT_EQ(conversation->user().id(), QStringLiteral("7"));
        EXPECT_EQ(reportsTo(conversation), host_);
        // Removes the conversation, so the second round starts from the same depth.
        host_->pop(false);
    }
    timelines::removeUpdaters(kDemo);
}

// ---- what a column's rows ask ---------------------------------------------------------------------

// Clicks the widget under the point, as the window would deliver the click.
void click(QWidget* widget, const QPoint& point) {
    // childAt gives the deepest child under the point, or null on bare ground, where the widget
    // itself is meant. QTest sends a click to exactly the widget it is given, so aiming at the
    // outer one would pass over the child that handles it.
    QWidget* target = widget->childAt(point) ? widget->childAt(point) : widget;
    // The point is in the outer widget's coordinates and has to be converted to the target's.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(widget, point));
}

TEST_F(HostTest, TheRowsOfAColumnAskTheHostThroughTheirRouter) {
    using statustest::makeStatus;
    using statustest::makeUser;
    // Anna's status with a hashtag, a mention and a quote of Ben's; Gus's retweet of Carol's.
    model::Status linked = cellstest::linkedStatus(QStringLiteral("300"));
    model::Status quoted = makeStatus(QStringLiteral("quoted words"), QStringLiteral("98"));
    quoted.setUser(makeUser(QStringLiteral("11"), QStringLiteral("ben")));
    model::Status carols = makeStatus(QStringLiteral("plain words"), QStringLiteral("150"));
    carols.setUser(makeUser(QStringLiteral("71"), QStringLiteral("carol")));
    model::Status retweet = makeStatus(QStringLiteral("RT plain words"), QStringLiteral("200"));
    retweet.setUser(makeUser(QStringLiteral("70"), QStringLiteral("gus")));
    // The account is set on all four, the nested two included, before they are put into one
    // another, so it does not matter here whether a nested status is copied.
    for (model::Status* status : {&linked, &quoted, &carols, &retweet})
        status->setAccountId(kDemo);
    linked.setQuotedStatus(quoted);
    retweet.setRetweetedStatus(carols);
    // The rows are written before the view is built. safeWrite answers with something true on
    // failure, hence the ASSERT_FALSE.
    ASSERT_FALSE(realm().safeWrite([&] {
        model::HomeTimeline home = model::HomeTimeline::make(kDemo);
        realm().add(home.object(), store::UpdatePolicy::Modified);
        // The object made above is not the stored one, so it is looked up again and the rows are
        // appended to the list of the timeline in the store.
        home = model::HomeTimeline::find(realm(), kDemo);
        store::List list = home.statuses().list();
        // The order of the appends is the order of the rows: the linked status is row 0, the
        // retweet row 1. The cell numbers below depend on it.
        list.append(linked.object());
        list.append(retweet.object());
        home.setLastUpdate(clock_.now());
    }));
    auto* view = qobject_cast<timeline_screens::TimelineView*>(makeColumnViewController(
        *host_, model::ColumnType::plain(model::ColumnType::Kind::hometimeline), std::nullopt, account_));
    ASSERT_TRUE(view);
    host_->push(view);
    // Looked up anew at each use, because the table may replace its cells; null while the row has
    // none.
    const auto cell = [&](int row) {
        return dynamic_cast<status::StatusTableViewCell*>(view->tableView()->cellForRow({0, row}));
    };
    // Row 1 is the last one, so once it is visible on top of the stack both rows can be clicked.
    const auto shown = [&] { return host_->topScreen() == view && cell(1) && cell(1)->isVisible(); };
    // Three things have to come together: two rows in the controller, the loading view gone, and
    // the cells on screen. A click made earlier could miss its cell.
    ASSERT_TRUE(
        waitFor([&] { return view->controller()->count() == 2 && view->loadingView()->isHidden() && shown(); }));

    const auto onLink = [&](const QString& link) {
        const std::optional<QPoint> point = cellstest::pointOnLink(cell(0)->text(), link);
        // Inside a lambda this returns from the lambda only. The test itself goes on and stops at
        // the next wait, since nothing was clicked.
        ASSERT_TRUE(point) << link.toStdString();
        click(cell(0)->text(), *point);
    };
    struct Tap {
        const char* what;
        std::function<void()> tap;
        const char* screen;
        QVariantMap arguments;
    };
    // Row 0 is status 300 by anna, which quotes 98; row 1 is gus's retweet of carol. The retweet
    // shows both people, so its avatar has to open carol, the author, and the line above it gus.
    const QList<Tap> taps = {
        {"avatar",
         [&] { click(cell(0)->avatar(), cell(0)->avatar()->rect().center()); },
         "LoadUserProfileView",
         {{"screenName", "anna"}}},
        {"row",
         [&] { click(cell(0)->name(), QPoint(4, cell(0)->name()->height() / 2)); },
         "LoadStatusDetailView",
         {{"statusId", "300"}}},
        {"quoted status",
         [&] { click(cell(0)->quoted(), QPoint(cell(0)->quoted()->width() - 6, 6)); },
         "LoadStatusDetailView",
         {{"statusId", "98"}}},
        {"hashtag", [&] { onLink(QStringLiteral("hashtag://news")); }, "SearchResultView", {{"query", "#news"}}},
        {"mention", [&] { onLink(QStringLiteral("user://12/anna")); }, "LoadUserProfileView", {{"screenName", "anna"}}},
        {"retweeted by",
         [&] { click(cell(1)->retweetedBy(), QPoint(30, cell(1)->retweetedBy()->height() / 2)); },
         "LoadUserProfileView",
         {{"screenName", "gus"}}},
        {"a retweet's avatar",
         [&] { click(cell(1)->avatar(), cell(1)->avatar()->rect().center()); },
         "LoadUserProfileView",
         {{"screenName", "carol"}}},
        {"committed preview of the quoted status",
         [&] {
             // The point lies 6 pixels inside the quoted status, in the viewport's coordinates.
             // The router takes it in that form to find what is under it, and in screen
             // coordinates to place the menu.
             const QPoint at = cell(0)->quoted()->mapTo(view->tableView()->viewport(), QPoint(6, 6));
             QMenu* menu = view->rowRouter()->showContextMenu(at, view->tableView()->viewport()->mapToGlobal(at));
             ASSERT_TRUE(menu);
             // The preview's presenter is found below the table view. Committing it directly
             // stands for the click on the preview, which another test makes with the mouse.
             auto* presenter = view->tableView()->findChild<nuvra::kit::PreviewMenu*>();
             ASSERT_TRUE(presenter);
             presenter->commit();
         },
         "LoadStatusDetailView",
         {{"statusId", "98"}}},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        t.tap();
        // A tap may take effect only after events have been handled, so the change of screen is
        // awaited before the top is read.
        ASSERT_TRUE(waitFor([&] { return host_->topScreen() != view; }));
        QWidget* opened = host_->topScreen();
        EXPECT_EQ(nameOf(opened), QString::fromLatin1(t.screen));
        for (auto it = t.arguments.begin(); it != t.arguments.end(); ++it)
            EXPECT_EQ(argumentOf(opened, it.key()), it.value()) << it.key().toStdString();
        if (auto* results = qobject_cast<timeline_screens::SearchResultView*>(opened)) {
            EXPECT_EQ(results->query(), t.arguments.value(QStringLiteral("query")).toString());
        }
        EXPECT_EQ(reportsTo(opened), host_);
        host_->pop(false);
        // The next tap looks up the cells at once, so they must be on screen again first.
        ASSERT_TRUE(waitFor(shown));
    }

    // A status action goes to the host; like and retweet the rows toggle themselves.
    click(cell(0)->replyButton()->button(), QPoint(15, 15));
    // Exactly one, so this also shows that none of the taps before asked for a window.
    ASSERT_EQ(activities_.size(), 1);
    EXPECT_EQ(activities_[0].activityType, ActivityTypes::kCompose);
    EXPECT_EQ(activities_[0].userInfo.value(ActivityKeys::kInReplyToId), QStringLiteral("300"));
    EXPECT_EQ(host_->topScreen(), view);
    timelines::removeUpdaters(kDemo);
}

// A floating column shows a row's picture in a pager that can open the row's status.
TEST_F(HostTest, ARowsPictureOpensInAPagerThatKnowsTheRowsStatus) {
    model::Status pictured = statustest::makeStatus(QStringLiteral("a picture"), QStringLiteral("400"));
    pictured.setUser(statustest::makeUser(QStringLiteral("12"), QStringLiteral("anna")));
    pictured.setAccountId(kDemo);
    // The picture is served by the test service, so the media view has something real to load and
    // show.
    statustest::addMedia(pictured, model::MediaEntity::Type::photo, QStringLiteral("41"),
                         service->baseUrl().toString() + QStringLiteral("media/photo-640x480.jpg"));
    // The same steps as for the two-row timeline: make the timeline, find the stored one, append
    // to its list.
    ASSERT_FALSE(realm().safeWrite([&] {
        model::HomeTimeline home = model::HomeTimeline::make(kDemo);
        realm().add(home.object(), store::UpdatePolicy::Modified);
        home = model::HomeTimeline::find(realm(), kDemo);
        store::List list = home.statuses().list();
        list.append(pictured.object());
        home.setLastUpdate(clock_.now());
    }));
    auto* floating = new NavigationHostViewController(account_, false);
    floating->resize(400, 600);
    // The view is built for the floating host, not host_, so its rows ask that one and the pager
    // appears there.
    auto* view = qobject_cast<timeline_screens::TimelineView*>(makeColumnViewController(
        *floating, model::ColumnType::plain(model::ColumnType::Kind::hometimeline), std::nullopt, account_));
    ASSERT_TRUE(view);
    floating->push(view);
    floating->QWidget::show();
    const auto cell = [&] { return dynamic_cast<status::StatusTableViewCell*>(view->tableView()->cellForRow({0, 0})); };
    // The row's media view has to be visible as well, since the click goes to its middle.
    ASSERT_TRUE(waitFor([&] { return cell() && cell()->isVisible() && cell()->mediaView()->isVisible(); }));
    status::StatusMediaView* media = cell()->mediaView();
    click(media, media->rect().center());
    media::GalleryViewController* pager = nullptr;
    // The condition also stores what it finds, so pager is set when the wait succeeds. The local
    // named media does not get in the way of the namespace here either.
    ASSERT_TRUE(waitFor([&] { return (pager = floating->findChild<media::GalleryViewController*>()) != nullptr; }));
    ASSERT_EQ(pager->entities().size(), 1);
    ASSERT_TRUE(pager->entities()[0].status) << "the pager offers the row's status";
    EXPECT_EQ(pager->entities()[0].status->id(), QStringLiteral("400"));
    // The view and the pager go with the host, before the account's updaters are removed.
    delete floating;
    timelines::removeUpdaters(kDemo);
}

// The same rows by the keyboard alone: the menu key lists what the selected row offers a pointer
// (its author, a retweet's retweeter, each hashtag, mention and link), Return on an entry opens it
// through the host, and the row actions have their keys.
TEST_F(HostTest, TheRowsOfAColumnAreReachedByTheKeyboardAlone) {
    using statustest::makeStatus;
    using statustest::makeUser;
    model::Status linked = cellstest::linkedStatus(QStringLiteral("300"));
    model::Status carols = makeStatus(QStringLiteral("plain words"), QStringLiteral("150"));
    carols.setUser(makeUser(QStringLiteral("71"), QStringLiteral("carol")));
    model::Status retweet = makeStatus(QStringLiteral("RT plain words"), QStringLiteral("200"));
    retweet.setUser(makeUser(QStringLiteral("70"), QStringLiteral("gus")));
    for (model::Status* status : {&linked, &carols, &retweet})
        status->setAccountId(kDemo);
    retweet.setRetweetedStatus(carols);
    // Written by anna, like other linked statuses, which is why the menu of the retweet later
    // reads "Quoted tweet by @anna" and opens status 100.
    model::Status quotedByCarol = cellstest::linkedStatus(QStringLiteral("100"));
    quotedByCarol.setAccountId(kDemo);
    // Carol's status already sits in the retweet when it gets its quote. The retweet's menu is
    // expected to name that quote, so this counts on both being the same object.
    carols.setQuotedStatus(quotedByCarol);
    ASSERT_FALSE(realm().safeWrite([&] {
        model::HomeTimeline home = model::HomeTimeline::make(kDemo);
        realm().add(home.object(), store::UpdatePolicy::Modified);
        home = model::HomeTimeline::find(realm(), kDemo);
        store::List list = home.statuses().list();
        list.append(linked.object());
        list.append(retweet.object());
        home.setLastUpdate(clock_.now());
    }));
    auto* view = qobject_cast<timeline_screens::TimelineView*>(makeColumnViewController(
        *host_, model::ColumnType::plain(model::ColumnType::Kind::hometimeline), std::nullopt, account_));
    ASSERT_TRUE(view);
    host_->push(view);
    kit::TableView* table = view->tableView();
    const auto shown = [&] { return host_->topScreen() == view && table->cellForRow({0, 1}); };
    ASSERT_TRUE(
        waitFor([&] { return view->controller()->count() == 2 && view->loadingView()->isHidden() && shown(); }));
    // Qt gives keyboard focus to a widget in the active window, so the window is activated and
    // awaited before the table is focused.
    host_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host_));

    // The row actions' keys, on the selected row: reply and quote ask for the composer, like and
    // retweet go to the service.
    ASSERT_TRUE(service->clearRequests());
    table->setFocus(Qt::OtherFocusReason);
    // Home selects row 0, status 300, which the keys below act on.
    QTest::keyClick(table, Qt::Key_Home);
    // Emptied here so that index 0 belongs to R and index 1 to Q.
    activities_.clear();
    QTest::keyClick(table, Qt::Key_R);
    QTest::keyClick(table, Qt::Key_Q);
    ASSERT_EQ(activities_.size(), 2);
    EXPECT_EQ(activities_[0].userInfo.value(ActivityKeys::kInReplyToId), QStringLiteral("300"));
    EXPECT_EQ(activities_[1].userInfo.value(ActivityKeys::kQuotingId), QStringLiteral("300"));
    QTest::keyClick(table, Qt::Key_L);
    QTest::keyClick(table, Qt::Key_T);
    // Searches the service's record of requests for a path that starts with the given text, so
    // whatever follows, such as an extension, does not matter.
    const auto asked = [&](const QString& path) {
        for (const QJsonValue& request : service->requests())
            if (request[QLatin1String("path")].toString().startsWith(path))
                return true;
        return false;
    };
    // These requests go over the network and arrive some time after the key press, so they are
    // awaited, where the composer's activities could be read at once.
    EXPECT_TRUE(waitFor([&] { return asked(QStringLiteral("/1.1/favorites/create")); }));
    EXPECT_TRUE(waitFor([&] { return asked(QStringLiteral("/1.1/statuses/retweet/300")); }));

    // The row picked by its key, then the menu key as the window system sends it.
    const auto openMenu = [&](Qt::Key row) -> QMenu* {
        table->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(table, row);
        // A keyboard event with empty points: there is no pointer position to go by, so the table
        // has to take the selected row.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(table, &key);
        QMenu* menu = nullptr;
        // The result of the wait is not used. If no menu appears the pointer stays null, and the
        // callers assert on it.
        waitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        });
        return menu;
    };
    // Writes each entry as its text, a blank and its shortcut. "Reply" with the key R gives "Reply
    // R", while an entry without a key keeps the blank at its end, as in "#news ".
    const auto entries = [](QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-")
                                               : action->text() + QLatin1Char(' ') + action->shortcut().toString());
        return texts;
    };
    QMenu* menu = openMenu(Qt::Key_Home);
    ASSERT_TRUE(menu);
    // The text of the web link is taken from the menu itself, at index 3. The comparison below
    // thus fixes its place and that it has no key, not its wording.
    const QString webLink = entries(menu).value(3).trimmed();
    EXPECT_EQ(entries(menu), (QStringList{"Profile of @anna ", "#news ", "@anna ", webLink + QLatin1Char(' '), "-",
                                          "Reply R", "Quote Q", "Retweet T", "Like L"}));
    menu->close();
    // End selects the last row, which is the retweet.
    menu = openMenu(Qt::Key_End);
    ASSERT_TRUE(menu);
    EXPECT_EQ(entries(menu).mid(0, 4),
              (QStringList{"Profile of @carol ", "Profile of @gus ", "Quoted tweet by @anna ", "-"}))
        << "a retweet's row names the author it shows, then the retweeter, then the status it quotes";
    menu->close();

    // The first Down in a newly opened menu goes to the first entry, so downs counts from 1: on
    // row 0, 1 is the author's profile, 2 the hashtag and 3 the mention.
    struct Entry {
        Qt::Key row;
        int downs; // to the entry
        const char* screen;
        QVariantMap arguments;
    };
    const Entry opens[] = {
        {Qt::Key_Home, 1, "LoadUserProfileView", {{"screenName", "anna"}}},
        {Qt::Key_Home, 2, "SearchResultView", {{"query", "#news"}}},
        {Qt::Key_Home, 3, "LoadUserProfileView", {{"screenName", "anna"}}},
        {Qt::Key_End, 1, "LoadUserProfileView", {{"screenName", "carol"}}},
        {Qt::Key_End, 2, "LoadUserProfileView", {{"screenName", "gus"}}},
        {Qt::Key_End, 3, "LoadStatusDetailView", {{"statusId", "100"}}},
    };
    for (const Entry& entry : opens) {
        SCOPED_TRACE(entry.downs);
        // Return closes the menu, so it is opened again for every entry and the count of Down
        // presses starts over.
        QMenu* shownMenu = openMenu(entry.row);
        ASSERT_TRUE(shownMenu);
        for (int i = 0; i < entry.downs; ++i)
            QTest::keyClick(shownMenu, Qt::Key_Down);
        QTest::keyClick(shownMenu, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return host_->topScreen() != view; }));
        QWidget* opened = host_->topScreen();
        EXPECT_EQ(nameOf(opened), QString::fromLatin1(entry.screen));
        for (auto it = entry.arguments.begin(); it != entry.arguments.end(); ++it)
            EXPECT_EQ(argumentOf(opened, it.key()), it.value()) << it.key().toStdString();
        host_->pop(false);
        ASSERT_TRUE(waitFor(shown));
    }
    // The web link goes where links go.
    menu = openMenu(Qt::Key_Home);
    ASSERT_TRUE(menu);
    // Four presses reach the web link, the entry at index 3.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    // Whether links go to the desktop's browser or to a launched program is left open here. The
    // sum of one says the link was opened once, by one of the two.
    EXPECT_TRUE(waitFor([&] { return desktopOpened_.size() + launched_.size() == 1; }));

    EXPECT_EQ(host_->topScreen(), view);
    timelines::removeUpdaters(kDemo);
}

// A video's "Download" opens the real downloader over the column, and what it brings is exported
// where the user chooses: over a file the user agreed to replace too, and an export that cannot be
// written says why.
TEST_F(HostTest, AVideosDownloadOpensTheDownloaderAndExportsWhereTheUserChooses) {
    model::MediaEntity video = model::MediaEntity::make();
    video.setType(model::MediaEntity::Type::video);
    video.setExpandedUrl(QStringLiteral("https://twitter.com/anna/status/1/video/1"));
    // A real clip on the test service, because the downloader fetches it and the exported bytes
    // are looked at.
    const QUrl clip(service->baseUrl().toString() + QStringLiteral("media/clip-320x180.mp4"));
    model::VideoEntityVariant mp4 = model::VideoEntityVariant::make();
    mp4.setContentType(QStringLiteral("video/mp4"));
    mp4.setBitrate(832000);
    mp4.setUrl(clip.toString());
    auto variants = video.variants();
    variants.append(mp4);
    QTemporaryDir folder;
    testsupport::AnnouncedTexts errors;
    // One place to export to: there is what the file holds beforehand, and exported says whether
    // writing to the target can work.
    struct Case {
        const char* name;
        QString target;
        QByteArray there; // the file at the target before, if any
        bool exported;
    };
    // Nothing creates the folder "gone", so opening a file in it fails, and the last case shows
    // what the user is told.
    const Case cases[] = {
        {"a new file", folder.filePath(QStringLiteral("kept.mp4")), {}, true},
        {"over a file", folder.filePath(QStringLiteral("old.mp4")), "an older file", true},
        {"into a missing folder", folder.filePath(QStringLiteral("gone/kept.mp4")), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // The QFile goes out of scope with this block, which closes it, so the old content is on
        // disk before the export begins.
        if (!c.there.isEmpty()) {
            QFile old(c.target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(c.there);
        }
        QStringList starts;
        // Takes the place of the save dialog: it notes the suggested path and answers with the
        // case's target. It refers to this round's starts and c, so it is set anew for each case
        // and cleared after the loop.
        setSaveFileChooser([&](QWidget*, const QString&, const QString& start, const QString&) {
            starts.append(start);
            return c.target;
        });

        QMenu* menu =
            host_->contextMenu(status::ContextMenuItem{status::ContextMenuItem::VideoEntity{host_, video, {}}});
        ASSERT_TRUE(menu);
        QAction* download = nullptr;
        // The entry is found by its text; if there is none, download stays null and the assert
        // below stops the test.
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("Download"))
                download = action;
        ASSERT_TRUE(download);
        const auto downloaders = [&] { return host_->window()->findChildren<media::VideoDownloaderViewController*>(); };
        // Sheets from an earlier case may still be below the window, so the new one is recognised
        // by not being in this list.
        const QList<media::VideoDownloaderViewController*> before = downloaders();
        download->trigger();
        menu->close();
        media::VideoDownloaderViewController* opened = nullptr;
        for (media::VideoDownloaderViewController* sheet : downloaders())
            if (!before.contains(sheet))
                opened = sheet;
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->downloadURL(), std::optional<QUrl>(clip));
        // The chooser is asked once the clip has been fetched. The checks that follow do not wait
        // again, so they count on the export being finished in the same turn as the chooser's
        // answer.
        ASSERT_TRUE(waitFor([&] { return !starts.isEmpty(); }));
        ASSERT_EQ(starts.size(), 1);
        EXPECT_TRUE(starts[0].endsWith(QStringLiteral("/clip-320x180.mp4"))) << starts[0].toStdString();
        if (c.exported) {
            EXPECT_TRUE(errors.isEmpty()) << errors.texts().join(QLatin1Char('\n')).toStdString();
            QFile kept(c.target);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            // An MP4 file begins with a four-byte size followed by "ftyp", so bytes 4 to 7
            // identify it. Had the old text stayed in place, "an older file", these bytes would
            // read "lder".
            EXPECT_EQ(kept.read(8).mid(4), QByteArray("ftyp")) << "the clip itself, whole";
        } else {
            EXPECT_FALSE(QFile::exists(c.target));
            const QStringList told = errors.texts();
            // Exactly one message, so the failure is neither passed over nor told twice.
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].startsWith(QStringLiteral("Could not export the video: "))) << told[0].toStdString();
        }
    }
    // The chooser is not part of the fixture's host and would outlast the test, with references to
    // locals that are gone.
    setSaveFileChooser({});
}

// A column lives in its window, and what it presents over the window (the download sheet, the
// picture pager, the video player) outlives it when the settings rebuild the columns or the
// columns editor removes one. What the sheet calls back then reaches no column and does nothing.
TEST_F(HostTest, ASheetOverTheWindowAsksNothingOfAColumnThatHasGone) {
    model::MediaEntity video = model::MediaEntity::make();
    video.setType(model::MediaEntity::Type::video);
    video.setExpandedUrl(QStringLiteral("https://twitter.com/anna/status/1/video/1"));
    model::VideoEntityVariant mp4 = model::VideoEntityVariant::make();
    mp4.setContentType(QStringLiteral("video/mp4"));
    mp4.setBitrate(832000);
    mp4.setUrl(service->baseUrl().toString() + QStringLiteral("media/clip-320x180.mp4"));
    auto variants = video.variants();
    variants.append(mp4);
    model::MediaEntity photo = model::MediaEntity::make();
    photo.setType(model::MediaEntity::Type::photo);
    photo.setMediaUrl(QStringLiteral("https://pbs.example/1.jpg"));
    const model::Status shown = status(QStringLiteral("33"));
    QStringList exported;
    // Answers with no path, as a cancelled dialog would, but notes that it was asked. For a column
    // that has gone, not even the question may come.
    setSaveFileChooser([&](QWidget*, const QString&, const QString& start, const QString&) {
        exported.append(start);
        return QString();
    });

    // Each row opens its sheet from the column and answers what the sheet does once the column is gone.
    using Callback = std::function<void()>;
    // Each opener gets the live column and returns a callback to be run after the column's
    // deletion. The callbacks hold the sheet or a flag and never the column, which no longer
    // exists by then.
    const std::vector<std::pair<const char*, std::function<Callback(NavigationHostViewController*)>>> sheets{
        {"the video download's completion",
         [&](NavigationHostViewController* column) -> Callback {
             QMenu* menu =
                 column->contextMenu(status::ContextMenuItem{status::ContextMenuItem::VideoEntity{column, video, {}}});
             for (QAction* action : menu->actions())
                 if (action->text() == QLatin1String("Download"))
                     action->trigger();
             menu->close();
             // The sheet is looked up from the window because it belongs there and not to the
             // column, which is why it is still around after the column is deleted.
             auto* downloader = column->window()->findChild<media::VideoDownloaderViewController*>();
             EXPECT_TRUE(downloader);
             // The flag is shared by the signal handler and the returned callback, since both
             // outlive this function. The callback only waits: the download finishes by itself and
             // calls back on its own.
             auto done = std::make_shared<bool>(false);
             QObject::connect(downloader, &media::VideoDownloaderViewController::finished, [done] { *done = true; });
             return [done] { EXPECT_TRUE(waitFor([&] { return *done; })); };
         }},
        {"the pager's status tap",
         [&](NavigationHostViewController* column) -> Callback {
             column->showMedia(photo, {.status = shown});
             // The pager, too, is a child of the window, and the QPointer follows its lifetime
             // without owning it.
             QPointer pager = column->window()->findChild<media::GalleryViewController*>();
             return [pager, shown] { pager->didSelectStatus(shown); };
         }},
        {"the pager's share",
         [&](NavigationHostViewController* column) -> Callback {
             column->showMedia(photo, {.status = shown});
             QPointer pager = column->window()->findChild<media::GalleryViewController*>();
             return [pager] { pager->share(QPixmap(8, 8), pager); };
         }},
        {"the video player's link share",
         [&](NavigationHostViewController* column) -> Callback {
             column->showMedia(video);
             QPointer player = column->window()->findChild<media::VideoViewController*>();
             // The callback was set by the column when it opened the player. It is called through
             // the player now, when the object that set it has been deleted.
             return [player] { player->shareLink(QUrl(QStringLiteral("https://example.com/v")), player); };
         }},
        {"the video player's file share",
         [&](NavigationHostViewController* column) -> Callback {
             column->showMedia(video);
             QPointer player = column->window()->findChild<media::VideoViewController*>();
             return [player] { player->shareFile(QStringLiteral("/tmp/clip.mp4")); };
         }},
    };
    for (const auto& [what, open] : sheets) {
        SCOPED_TRACE(what);
        // Declared in the loop, so each case has its own window, which removes the sheets still
        // open in it when the round ends.
        QWidget window;
        window.resize(800, 700);
        auto* column = new NavigationHostViewController(account_, false);
        // With a parent, the column's window() is this window and no longer the column itself, so
        // what it presents is attached here. It is given the parent before show(), so it appears
        // together with the window.
        column->setParent(&window);
        column->resize(400, 700);
        column->push(new QWidget);
        window.show();
        const Callback callBack = open(column);
        // The order is the point of the test: the sheet is opened, the column deleted, and then
        // the sheet calls back.
        delete column;
        callBack();
        // The list is shared by all the cases and never cleared, so one save dialog in an earlier
        // case would fail the later ones too.
        EXPECT_TRUE(exported.isEmpty()) << "no save dialog for a column that has gone";
        EXPECT_FALSE(window.findChild<QMenu*>(QStringLiteral("shareMenu")));
        // With the column gone there is no stack to push on, so a tap on the status must not open
        // a detail screen elsewhere in the window either.
        EXPECT_FALSE(window.findChild<detail::LoadStatusDetailView*>());
    }
    setSaveFileChooser({});
}

} // namespace
