/*
 * Checks how a user's tweets are paged, filtered into tabs and shown as media tiles. The first
 * tests call the static rules or configure a single tile; those on TweetsTest open a whole
 * UserTweetsView against the local service and read back the requests it received. One loader
 * feeds the tabs, so a page fetched through one of them fills the others too, each by its own
 * rule. Loads end asynchronously, so the tests poll with waitFor before they look, and those that
 * examine paging requests clear the recorded ones before the view opens.
 */
#include "UsersFixture.h"

#include "kit/ImageLoader.h"
#include "status/MediaImageRequest.h"
#include "users/MediaPreviewCell.h"
#include "users/UserTweetsController.h"
#include "users/UserTweetsView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPushButton>

using namespace userstest;
using users::UserTweetsController;
using users::UserTweetsLoader;
using users::UserTweetsView;

namespace {

// Has the screen name under which the paging test adds its 150 tweets.
model::User ada() {
    model::User user = model::User::make();
    user.setId(kAda);
    user.setScreenName(QStringLiteral("ada_lovelace"));
    return user;
}

// The id is 10 for each status, as the rules judge one status at a time. An empty optional stands
// for a field the service did not send.
model::Status statusBy(const QString& authorId, std::optional<QString> inReplyToStatus,
                       std::optional<QString> inReplyToUser) {
    model::Status status = model::Status::make();
    status.setId(QStringLiteral("10"));
    model::User author = model::User::make();
    author.setId(authorId);
    status.setUser(author);
    status.setInReplyToStatusId(inReplyToStatus);
    status.setInReplyToUserId(inReplyToUser);
    return status;
}

// Serves both to pick out the recorded timeline requests and to say which path is to fail.
const QString kTimelinePath = QStringLiteral("/1.1/statuses/user_timeline.json");

TEST(TweetsRules, TheNextPageAsksBelowTheOldestInSixtyFourBits) {
    // The bound sent as max_id is inclusive, so the next page starts one below the oldest id.
    // 18446744073709551615 is the largest unsigned 64-bit number and would not fit a signed one.
    // Nothing lies below 0, and text that is empty or not all digits gives no bound instead of a
    // wrong one.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"2", QStringLiteral("1")},
        {"9007199254740993", QStringLiteral("9007199254740992")}, // above 2^53: no rounding
        {"18446744073709551615", QStringLiteral("18446744073709551614")},
        {"0", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(UserTweetsLoader::maxIdBelow(QString::fromLatin1(id)), expected) << id;
}

TEST(TweetsRules, TweetsKeepsAllButRepliesToOthersTweetsAndRepliesKeepsEverything) {
    struct Case {
        const char* what;
        model::Status status;
        // The answer expected for the tweets tab only; the replies tab is expected to keep each
        // case.
        bool inTweets;
    };
    // The author is always user 2. A reply to status 5 is dropped when it answers user 3 and kept
    // when it answers user 2, the author's own thread. With no user given it cannot be shown to be
    // the author's own, so it is dropped. In the last case "x" is not a status number, so the
    // status does not count as a reply and stays, though user 3 is named.
    const Case cases[] = {
        {"plain", statusBy(QStringLiteral("2"), std::nullopt, std::nullopt), true},
        {"reply to another", statusBy(QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("3")), false},
        {"own thread", statusBy(QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("2")), true},
        {"reply to an unknown user", statusBy(QStringLiteral("2"), QStringLiteral("5"), std::nullopt), false},
        {"no number in reply to", statusBy(QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("3")), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserTweetsController::keeps(UserTweetsController::Kind::tweets, c.status), c.inTweets) << c.what;
        EXPECT_TRUE(UserTweetsController::keeps(UserTweetsController::Kind::tweetsAndReplies, c.status)) << c.what;
    }
}

TEST(MediaTiles, AReusedTileWhoseAddressDoesNotParseShowsNoPictureAndItsBadgeFollowsTheKind) {
    struct Case {
        model::MediaEntity::Type type;
        const char* url;
        bool picture;
        bool badge;
    };
    // The order matters because one tile takes the cases in turn: a video with picture and badge
    // comes before a photo with neither, and a GIF before a photo-service post. A tile that failed
    // to clear what it showed last would fail on the second and fourth cases.
    const Case cases[] = {
        {model::MediaEntity::Type::video, "http://127.0.0.1:9/a.jpg", true, true},
        {model::MediaEntity::Type::photo, "not an address", false, false},
        {model::MediaEntity::Type::animatedGif, "http://127.0.0.1:9/b.jpg", true, true},
        // A post of the outside photo service loads through that service's loader only, here none.
        {model::MediaEntity::Type::instagram, "http://127.0.0.1:9/c.jpg", false, false},
        {model::MediaEntity::Type::youtube, "", false, false},
    };
    users::MediaPreviewCell tile; // one tile, reused for every medium in turn
    for (const Case& c : cases) {
        model::MediaEntity entity = model::MediaEntity::make();
        entity.setType(c.type);
        entity.setMediaUrl(QString::fromLatin1(c.url));
        tile.configure(entity);
        EXPECT_EQ(!tile.image()->imageUrl().isEmpty(), c.picture) << c.url;
        // The tile itself is never shown, so isVisible() would be false whatever the kind.
        // isHidden() tells whether the overlay alone was hidden.
        EXPECT_EQ(!tile.videoOverlay()->isHidden(), c.badge) << c.url;
    }
}

// A post of the outside photo service loads through the loader registered for that service only;
// without it the tile shows nothing.
TEST(MediaTiles, APhotoServiceTileLoadsThroughThePhotoServicesLoader) {
    // Notes the address and never calls Done, so a load it takes stays unfinished; the test needs
    // only the request. The function it returns does nothing.
    struct RecordingLoader : kit::ImageDataLoader {
        QList<QUrl> requested;
        std::function<void()> fetch(const QUrl& url, Done) override {
            requested.append(url);
            return [] {};
        }
    };
    model::MediaEntity post = model::MediaEntity::make();
    post.setType(model::MediaEntity::Type::instagram);
    post.setMediaUrl(QStringLiteral("instagram:Bx7abc"));
    users::MediaPreviewCell tile;
    tile.configure(post);
    EXPECT_TRUE(tile.image()->imageUrl().isEmpty()) << "no loader for the service: no picture";

    const auto loader = std::make_shared<RecordingLoader>();
    kit::ImageLoader::shared().registerLoader(status::kPhotoServiceLoaderName, loader);
    // The same post is configured a second time, so the registered loader is the only thing that
    // has changed since the check above.
    tile.configure(post);
    EXPECT_TRUE(waitFor([&] { return !loader->requested.isEmpty(); }));
    EXPECT_EQ(loader->requested.value(0), QUrl(QStringLiteral("instagram:Bx7abc")));
    // The image loader is shared by the whole process, so the entry is cleared again; otherwise
    // the tile test that expects no picture for this kind would depend on the order of the tests.
    // The checks above are EXPECTs, which do not leave the test when they fail, so this line is
    // still reached.
    kit::ImageLoader::shared().registerLoader(status::kPhotoServiceLoaderName, nullptr);
}

TEST(MediaTiles, ATileIsAsTallAsItsAspectRatioAsksOrSquare) {
    model::MediaEntity wide = model::MediaEntity::make();
    // The ratio is width over height: at width 1, a ratio of 2 gives a height of 1 / 2 = 0.5. With
    // no ratio set the tile falls back to 1 by 1.
    wide.setAspectRatio(2);
    EXPECT_EQ(users::UserMediaTimelineView::tileSize(wide), QSizeF(1, 0.5));
    model::MediaEntity unknown = model::MediaEntity::make();
    EXPECT_EQ(users::UserMediaTimelineView::tileSize(unknown), QSizeF(1, 1));
}

class TweetsTest : public UsersTest {
protected:
    // Does not itself wait for the first page; a test waits for the state it needs. The caller
    // owns the view, which goes when the test ends.
    std::unique_ptr<UserTweetsView> open() {
        auto view = std::make_unique<UserTweetsView>(account_, ada());
        shown(view.get());
        return view;
    }
    // Applies the rule afresh to the loader's statuses, giving a count to hold against the one the
    // tab's controller reached page by page.
    static int kept(const UserTweetsLoader& loader, UserTweetsController::Kind kind) {
        int count = 0;
        for (const model::Status& status : loader.statuses())
            count += UserTweetsController::keeps(kind, status) ? 1 : 0;
        return count;
    }
};

TEST_F(TweetsTest, TheTabsPageBelowTheOldestAndKeepTheirRulesOnEveryPage) {
    // Takes the timeline past 200 tweets, so the first page comes back full and there is a second
    // one to ask for.
    ASSERT_EQ(service->addTweets(QStringLiteral("fresh words"), QStringLiteral("ada_lovelace"), 150).size(), 150);
    service->clearRequests();
    auto view = open();
    const UserTweetsLoader& loader = *view->loader();
    ASSERT_TRUE(waitFor([&] { return loader.firstLoadComplete(); }));
    ASSERT_EQ(loader.statuses().size(), 200u);
    // Copied now, because once the next page is appended back() is a different, older status.
    const QString oldest = loader.statuses().back().id();

    // The replies tab asks for the next page as its last rows are built.
    QTest::mouseClick(view->tabs(), Qt::LeftButton, Qt::NoModifier,
                      view->tabs()->segmentRect(UserTweetsView::tweetsAndReplies).center());
    ASSERT_EQ(view->currentView(), view->repliesTab());
    ASSERT_TRUE(waitFor([&] {
        // Scrolls again on each poll, since rows added or laid out meanwhile move the bottom
        // further down. Waiting for the load to end as well keeps the counts below from being read
        // while a page is on its way.
        view->repliesTab()->tableView()->scrollToBottom();
        return loader.statuses().size() > 200 && !loader.isLoading();
    }));
    const QList<QUrlQuery> pages = requestsTo(kTimelinePath);
    // At least two, not exactly two: repeated scrolling may already have asked for a third page.
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages[0].queryItemValue(QStringLiteral("count")), QStringLiteral("200"));
    EXPECT_FALSE(pages[0].hasQueryItem(QStringLiteral("max_id")));
    // If the oldest id were 1000, this would expect 999, so the oldest tweet is not fetched twice.
    EXPECT_EQ(pages[1].queryItemValue(QStringLiteral("max_id")), QString::number(oldest.toULongLong() - 1));
    EXPECT_FALSE(pages[1].hasQueryItem(QStringLiteral("since_id")));

    using Kind = UserTweetsController::Kind;
    // Both counts cover the pages loaded so far, so a later page appended without the filter would
    // show up here.
    EXPECT_EQ(view->tweetsTab()->controller()->count(), kept(loader, Kind::tweets));
    EXPECT_EQ(view->repliesTab()->controller()->count(), int(loader.statuses().size()));
    // Strictly fewer, because a filter that dropped nothing would also satisfy an equal count.
    EXPECT_LT(view->tweetsTab()->controller()->count(), view->repliesTab()->controller()->count())
        << "the older page holds replies to others, which Tweets leaves out";

    // The media tab: every medium of the statuses that are not retweets, in two columns.
    view->showTab(UserTweetsView::media);
    users::UserMediaTimelineView* media = view->mediaTab();
    EXPECT_EQ(media->media().size(), users::ProfileController::collectMedia(loader.statuses()).size());
    ASSERT_GE(media->media().size(), 2u);
    // Waits until the second tile exists, so the grid is laid out before the two rectangles are
    // compared.
    ASSERT_TRUE(waitFor([&] { return media->collectionView()->cellForItem({0, 1}) != nullptr; }));
    const QRect first = media->collectionView()->rectForItem({0, 0});
    const QRect second = media->collectionView()->rectForItem({0, 1});
    EXPECT_NE(first.x(), second.x());
    EXPECT_EQ(first.width(), second.width());
    // A view 400 wide has 400 - 16 = 384 left inside its insets; two columns of 190 make 380,
    // which passes. The tolerance of 12 leaves room for a gap between the columns.
    EXPECT_NEAR(first.width() * 2, media->width() - 8 * 2, 12) << "two columns within 8-point insets";
}

TEST_F(TweetsTest, TheMediaGridAsksForTheNextPageBeforeItsEnd) {
    service->clearRequests();
    auto view = open();
    view->showTab(UserTweetsView::media);
    ASSERT_TRUE(waitFor([&] { return view->loader()->firstLoadComplete(); }));
    ASSERT_FALSE(view->mediaTab()->media().empty());
    users::UserMediaTimelineView* media = view->mediaTab();
    EXPECT_EQ(requestsTo(kTimelinePath).size(), 1) << "the first tiles ask for nothing";
    // Scrolled towards the end: a tile three before it asks for the next page.
    ASSERT_TRUE(waitFor([&] {
        // Item indexes start at 0, so size - 1 is the last tile. Scrolling there builds the tiles
        // near the end, and those trigger the request.
        media->collectionView()->scrollToItem({0, int(media->media().size()) - 1});
        // The load must have ended too, as hasMore() below depends on the answer to the second
        // request and not on its being sent.
        return requestsTo(kTimelinePath).size() == 2 && !view->loader()->isLoading();
    }));
    EXPECT_TRUE(requestsTo(kTimelinePath)[1].hasQueryItem(QStringLiteral("max_id")));
    EXPECT_FALSE(view->loader()->hasMore()) << "an empty page ends the paging";
}

TEST_F(TweetsTest, AMediaTilesContextMenuIsTheHostsBesideItsPreviewWhichOpensOnAClick) {
    // Set before the view opens, so the host already offers a menu when the tile asks for one.
    host_.offerMenus = true;
    auto view = open();
    view->showTab(UserTweetsView::media);
    users::UserMediaTimelineView* media = view->mediaTab();
    ASSERT_TRUE(waitFor([&] { return !media->media().empty() && media->collectionView()->cellForItem({0, 0}); }));
    // The first entry of the media list is the one behind tile {0, 0}, which is clicked below.
    const model::MediaEntity entity = media->media().front().first;
    // The host is asked about the medium of the tile's kind: a picture, or a moving one.
    const int kind = int(entity.isVideo() && entity.type() != model::MediaEntity::Type::youtube
                             ? status::ContextMenuItem::Kind::videoEntity
                             : status::ContextMenuItem::Kind::imageEntity);

    QWidget* viewport = media->collectionView()->viewport();
    // Item rectangles are in the coordinates of the scrolled content, the event in those of the
    // viewport. With a centre at y 300 and an offset of 100, the click lands at y 200.
    const QPoint centre =
        media->collectionView()->rectForItem({0, 0}).center() - media->collectionView()->contentOffset();
    QContextMenuEvent press(QContextMenuEvent::Mouse, centre, viewport->mapToGlobal(centre));
    QCoreApplication::sendEvent(viewport, &press);
    // The menu is not handed to the test, so it is picked up as the application's active popup
    // once it has opened.
    QMenu* menu = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000))
        << "a right click on a tile opens a menu";
    // Compares the whole list, so a second question to the host, or one about the wrong kind,
    // fails as well.
    EXPECT_EQ(host_.asked, QStringList{QStringLiteral("contextMenu:%1").arg(kind)});
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Copy"));
    QWidget* preview = nullptr;
    // The preview may sit in any top-level window, so the visible ones are searched by object name
    // and the first match is kept.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !preview)
            preview = top->findChild<QWidget*>(QStringLiteral("hostPreview"));
    ASSERT_TRUE(preview) << "the host's preview shows beside the menu";
    // The open menu holds the mouse: the click reaches the preview through it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->mapFromGlobal(preview->mapToGlobal(preview->rect().center())));
    EXPECT_TRUE(waitFor([&] { return host_.asked.contains(QStringLiteral("commit:hostPreview")); }, 5000))
        << "a click on the preview opens it";
}

TEST_F(TweetsTest, AReusedTileShowsItsOwnMediumsPictureWhateverItOrAnotherTileShowedBefore) {
    // Two pictures of one size and proportions, so only the picture itself tells their tiles apart.
    const auto medium = [&](const char* name) {
        model::MediaEntity entity = model::MediaEntity::make();
        entity.setType(model::MediaEntity::Type::photo);
        // "grid-first" becomes media/grid-first-600x400.jpg under the service's base address.
        entity.setMediaUrl(
            service->baseUrl().resolved(QUrl(QStringLiteral("media/%1-600x400.jpg").arg(name))).toString());
        return entity;
    };
    // Within this test the name hides the fixture's shown(). The wait ends as soon as the tile has
    // a pixmap, so a reused tile that kept its old one would pass it at once and be caught by the
    // image comparison instead.
    const auto shown = [](users::MediaPreviewCell& tile, const model::MediaEntity& entity) {
        tile.configure(entity);
        EXPECT_TRUE(waitFor([&] { return !tile.image()->pixmap().isNull(); })) << entity.mediaUrl().toStdString();
        return tile.grab().toImage();
    };
    users::MediaPreviewCell reused, other;
    // One size for both, so their grabs can be compared pixel by pixel. 180 by 120 has the 3:2
    // proportions of the 600 by 400 pictures.
    for (users::MediaPreviewCell* tile : {&reused, &other})
        tile->resize(180, 120);
    const QImage first = shown(reused, medium("grid-first"));
    const QImage second = shown(reused, medium("grid-second"));
    EXPECT_NE(first, second) << "the tile's new medium shows";
    EXPECT_EQ(shown(other, medium("grid-second")), second) << "another tile shows the same medium alike";
    EXPECT_EQ(shown(reused, medium("grid-first")), first) << "the first medium again, as it was";
    // Now 2:1 instead of 3:2, so a picture prepared for 180 by 120 no longer fits this tile.
    other.resize(180, 90);
    EXPECT_EQ(shown(other, medium("grid-first")).size(), QSize(180, 90)) << "a tile of another size";
    // Both sides are cut to 180 by 90, because images of different sizes are unequal anyway; only
    // the pixels can make them differ here.
    EXPECT_NE(other.grab().toImage().copy(0, 0, 180, 90), first.copy(0, 0, 180, 90))
        << "is scaled for its own size, not copied from one of the first size";
}

TEST_F(TweetsTest, AFailedFirstPageShowsTheErrorAndTryAgainLoadsIt) {
    // Set before the view opens, so its very first request is the one that fails.
    ASSERT_TRUE(service->setFault(fault(kTimelinePath, 500)));
    auto view = open();
    users::UserTimelineView* tweets = view->tweetsTab();
    ASSERT_TRUE(waitFor([&] { return tweets->stateView()->isVisible(); }));
    EXPECT_FALSE(tweets->cover()->isVisible()) << "no spinner turns for ever";
    EXPECT_TRUE(tweets->stateView()->isError());
    // Cleared before the click, so the retry meets a working service.
    service->clearFaults();
    QTest::mouseClick(tweets->stateView()->tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return tweets->controller()->count() > 0; }));
    EXPECT_FALSE(tweets->stateView()->isVisible());
    // Nothing was clicked in the replies tab; it fills because the retry went through the loader
    // it shares.
    EXPECT_GT(view->repliesTab()->controller()->count(), 0) << "every tab fills from the one page";
}

} // namespace
