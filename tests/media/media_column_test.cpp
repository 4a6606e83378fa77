/*
 * Runs the media column against the test service's home timeline and checks how statuses become
 * tiles and what the tiles do with clicks, menus and drags. The column's controller lists the
 * statuses, the column flattens their media into items, and the collection view lays out one cell
 * for each item. What a tile asks of its host is recorded by a RecordingRowRoutes object, which
 * the tests then query. Much of this happens on later turns of the event loop, so the tests wait
 * for a state before they compare it.
 */
#include "timelines/TimelinesFixture.h"

#include "kit/CollectionView.h"
#include "kit/ImageView.h"
#include "kit/NavigationItem.h"
#include "kit/RichTextView.h"
#include "media/MediaTimelineView.h"
#include "media/MediaViewCell.h"
#include "model/Column.h"
#include "status/ElidedLabel.h"
#include "status/SwipableTableViewCellRecognizer.h"
#include "support/RecordingRowRoutes.h"
#include "timelines/TimelineUpdaters.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace nuvra;
using namespace timelinestest;
using media::MediaTimelineView;

namespace {

// A separator without text reads as "-", while one with text reads as that text, so a whole menu
// can be compared in order, as in title, "Hide Retweets", "-", "Cancel".
QStringList titlesOf(const QMenu* menu) {
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles.append(action->isSeparator() && action->text().isEmpty() ? QStringLiteral("-") : action->text());
    return titles;
}

// Waits up to five seconds, and the predicate itself stores the menu it finds. A popup that is not
// a QMenu casts to null and the wait goes on. The result is null when time runs out, so callers
// must check it before use.
QMenu* openPopup() {
    QMenu* menu = nullptr;
    waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000);
    return menu;
}

// The host's preview where the context menu shows it.
QWidget* shownPreview() {
    // The preview is looked for in every visible window, because it is shown in a window other
    // than the column's. Only the window's visibility is tested, not that of the widget found in
    // it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (auto* found = top->findChild<QWidget*>(QStringLiteral("hostPreview")))
                return found;
    return nullptr;
}

// Clicks the centre of the action's rectangle as a user would, instead of triggering the action.
// The title must match in full and the first match is taken. It returns straight after the click,
// which may close the menu. A missing title is reported with the titles there are, but does not
// stop the calling test.
void clickAction(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no action " << title.toStdString() << " in " << titlesOf(menu).join(u',').toStdString();
}

class MediaColumn : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // A fatal failure in the base class only returns from the base's own SetUp, so without
        // this check the lines below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        // safeWrite() gives a value that counts as true when the write failed, hence ASSERT_FALSE.
        // The timeline is stored under the same id by which the account is then looked up.
        ASSERT_FALSE(realm().safeWrite(
            [&] { realm().add(model::HomeTimeline::make(kDemo).object(), store::UpdatePolicy::Modified); }));
        account_ = model::Account::find(realm(), kDemo);
    }
    void TearDown() override {
        // The updaters are registered by account id and not owned by the fixture. They go first,
        // so that the wait after them drains what they have already queued.
        timelines::removeUpdaters(kDemo);
        waitForQueuedWork(); // not an outcome: the column's queued work ends before the next test
    }
    model::Account account_;

    // A column over the home timeline, shown and filled.
    std::unique_ptr<MediaTimelineView> shownColumn(std::optional<model::Column> column = std::nullopt) {
        // The caller owns the column, which is given a plain pointer to routes_, so it must not
        // outlive the fixture; a local in the test body is gone before that. ASSERT cannot be used
        // in a function that returns a value, so when the wait fails the column still comes back,
        // perhaps empty.
        auto view = std::make_unique<MediaTimelineView>(account_, model::MediaTimeline::homeTimeline(), column);
        view->setRoutes(&routes_);
        view->resize(400, 700);
        view->show();
        EXPECT_TRUE(waitFor([&] { return !view->isLoading() && !view->items().empty(); }))
            << "the home timeline brought no media";
        return view;
    }
    // The first tile at least `minimumHeight` high, scrolled to the top of the column.
    media::MediaViewCell* tileAtTop(MediaTimelineView& view, int minimumHeight, kit::IndexPath* found = nullptr) {
        // The rectangles come from the layout, in content coordinates. With gapless tiles 150, 180
        // and 240 high and a minimum of 200, row 2 is chosen and the column scrolls to 330. Events
        // are processed before the cell is asked for, so that the view can make cells for the new
        // offset. When no tile is high enough the result is null and `found` is left as it was.
        for (int row = 0; row < int(view.items().size()); ++row) {
            const QRect frame = view.collectionView()->rectForItem({0, row});
            if (frame.height() < minimumHeight)
                continue;
            view.collectionView()->setContentOffset(QPoint(0, frame.top()));
            QCoreApplication::processEvents();
            if (found)
                *found = {0, row};
            return qobject_cast<media::MediaViewCell*>(view.collectionView()->cellForItem({0, row}));
        }
        return nullptr;
    }
    testsupport::RecordingRowRoutes routes_;
};

TEST_F(MediaColumn, ShowsEveryMediumOfTheHomeTimelineAsATileAndPagesAtTheEnd) {
    // shownColumn() returns only when loading is over, so this test builds its own column to see
    // the title and the spinner's state before that.
    MediaTimelineView column(account_, model::MediaTimeline::homeTimeline(), std::nullopt);
    testsupport::RecordingRowRoutes routes;
    column.setRoutes(&routes);
    column.resize(400, 700);
    column.show();
    EXPECT_EQ(column.title(), QStringLiteral("Timeline"));
    EXPECT_TRUE(column.isLoading()) << "a spinner until the timeline answers";
    ASSERT_TRUE(waitFor([&] { return !column.isLoading() && !column.items().empty(); }))
        << "the home timeline brought no media";

    // One tile per medium of each status (a retweet's are those of the status it carries), in order.
    std::vector<QString> expected;
    // A status with no media adds nothing and a retweet of a status with two pictures adds two, so
    // tile rows and status rows do not run in step.
    for (int i = 0; i < column.controller()->count(); ++i) {
        const model::Status shown = column.controller()->statusAt(i).shownStatus();
        for (const model::MediaEntity& entity : shown.mediaEntities())
            expected.push_back(entity.id());
    }
    std::vector<QString> shownIds;
    for (const MediaTimelineView::Entity& item : column.items())
        shownIds.push_back(item.entity.id());
    EXPECT_EQ(shownIds, expected);
    EXPECT_EQ(column.collectionView()->numberOfItems(0), int(expected.size()));

    // A tile is as wide as the column and as tall as its picture's shape; its picture loads.
    auto* first = qobject_cast<media::MediaViewCell*>(column.collectionView()->cellForItem({0, 0}));
    ASSERT_TRUE(first);
    const QRect frame = column.collectionView()->rectForItem({0, 0});
    EXPECT_EQ(frame.width(), column.collectionView()->viewport()->width());
    const double ratio = column.items()[0].entity.aspectRatio();
    // A ratio of 0 means there is no shape to check, and dividing by it must be avoided. Otherwise
    // a width of 400 at a ratio of 1.5 gives 266.67, and the tolerance of 1.5 allows for rounding
    // to whole pixels.
    if (ratio > 0) {
        EXPECT_NEAR(frame.height(), frame.width() / ratio, 1.5);
    }
    EXPECT_TRUE(waitFor([&] { return !first->image()->pixmap().isNull(); })) << "the tile's picture loads";
    EXPECT_EQ(first->videoOverlay()->isVisible(), column.items()[0].entity.isVideo());

    // A click opens the tile's status; the context menu asks the host for the medium's.
    const QPoint centre = frame.center() - column.collectionView()->contentOffset();
    // The viewport takes positions relative to itself, which is why `centre` is the tile's centre
    // less the scroll offset.
    QTest::mouseClick(column.collectionView()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(routes.askedFor(QStringLiteral("status")), QStringList{column.items()[0].status.id()});
    QContextMenuEvent press(QContextMenuEvent::Mouse, centre, column.collectionView()->viewport()->mapToGlobal(centre));
    QCoreApplication::sendEvent(column.collectionView()->viewport(), &press);
    ASSERT_EQ(routes.askedFor(QStringLiteral("contextMenu")).size(), 1);

    // Scrolling to the last tile asks for the next page, once.
    service->clearRequests();
    // The requests were cleared just above, so those counted later were made by the scrolling.
    // hasMore() is asserted because without a further page the wait below could only run out.
    const int before = int(column.items().size());
    ASSERT_TRUE(column.controller()->hasMore());
    // The bottom moves as the tiles are laid out: each look scrolls to where it is now.
    EXPECT_TRUE(waitFor([&] {
        column.collectionView()->setContentOffset(QPoint(0, column.collectionView()->contentSize().height()));
        return int(column.items().size()) > before;
    })) << "no older tiles came";
    int pages = 0;
    // `max_id` marks a request for older statuses. A request without it, such as one for the
    // newest, adds 0 to the count.
    for (const QUrlQuery& query : requestsTo(kHomePath))
        pages += query.hasQueryItem(QStringLiteral("max_id"));
    EXPECT_GE(pages, 1);
}

TEST_F(MediaColumn, TheMoreButtonSwitchesRetweetsAndKeepsTheChoiceInTheColumn) {
    ASSERT_FALSE(realm().safeWrite([&] {
        account_.columns().append(
            model::Column::make(model::ColumnType::ofMediaTimeline(model::MediaTimeline::homeTimeline())));
    }));
    // The column just appended is the last one. It is read back from the account's list, so the
    // final check asks the column that the account holds.
    const model::Column column = account_.columns().at(account_.columns().count() - 1);
    auto view = shownColumn(column);
    ASSERT_TRUE(view->controller()->showRetweets());
    const auto retweets = [&] {
        int count = 0;
        for (int i = 0; i < view->controller()->count(); ++i)
            count += view->controller()->statusAt(i).retweetedStatus() ? 1 : 0;
        return count;
    };
    // Without a retweet in the sample, hiding them would change nothing and the first case would
    // pass without proving anything.
    ASSERT_GT(retweets(), 0) << "the sample home timeline has retweets";

    const QList<QPointer<QWidget>> right = kit::NavigationItem::of(view.get())->rightItems();
    ASSERT_EQ(right.size(), 1);
    auto* more = qobject_cast<QToolButton*>(right.first().data());
    ASSERT_TRUE(more);
    // The button is taken from the navigation item and put into the column's own window so that it
    // can be clicked. setParent() hides a widget, so show() has to follow it.
    more->setParent(view.get());
    more->show();

    struct Case {
        QString title;
        bool showsAfter;
    };
    // The order matters: retweets are shown at first, so the menu offers to hide them, and only
    // after that does it offer to show them again.
    for (const Case& c : {Case{QStringLiteral("Hide Retweets"), false}, Case{QStringLiteral("Show Retweets"), true}}) {
        SCOPED_TRACE(c.title.toStdString());
        QTest::mouseClick(more, Qt::LeftButton);
        QMenu* menu = openPopup();
        ASSERT_TRUE(menu);
        EXPECT_EQ(titlesOf(menu),
                  (QStringList{column.columnType()->title(), c.title, QStringLiteral("-"), QStringLiteral("Cancel")}));
        clickAction(menu, c.title);
        EXPECT_EQ(view->controller()->showRetweets(), c.showsAfter);
        // One condition serves both cases: after hiding it waits for the count to reach 0, after
        // showing for it to rise above 0.
        EXPECT_TRUE(waitFor([&] { return (retweets() > 0) == c.showsAfter; }));
        const auto listedEntities = [&] {
            std::vector<QString> ids;
            for (int i = 0; i < view->controller()->count(); ++i)
                for (const model::MediaEntity& entity : view->controller()->statusAt(i).shownStatus().mediaEntities())
                    ids.push_back(entity.id());
            return ids;
        };
        const auto tileEntities = [&] {
            std::vector<QString> ids;
            for (const MediaTimelineView::Entity& item : view->items())
                ids.push_back(item.entity.id());
            return ids;
        };
        // The tiles are laid out again on the turn after the statuses change.
        static_cast<void>(waitFor([&] { return tileEntities() == listedEntities(); }));
        // The result of the wait before this is dropped because this comparison decides, and it
        // prints both lists when they differ.
        EXPECT_EQ(tileEntities(), listedEntities()) << "the tiles follow the statuses listed";
        EXPECT_EQ(column.showRetweets(), c.showsAfter) << "the column keeps the choice";
    }
}

TEST_F(MediaColumn, ATilesMenuLikesItsStatusAboveTheHostsItemsBesideTheHostsPreview) {
    // Has to be set before the tile's menu is asked for, since it makes the host offer the "Copy"
    // item and the preview checked below.
    routes_.offerMenus = true;
    auto view = shownColumn();
    kit::IndexPath path;
    media::MediaViewCell* tile = tileAtTop(*view, 1, &path);
    ASSERT_TRUE(tile);
    // The status is kept so that it can be asked again after the click, while likedBefore holds
    // the answer from before it. The test works whichever way the sample status starts out: the
    // label, the request path and the final check all follow from likedBefore.
    const model::Status listed = view->items()[size_t(path.row)].status;
    const bool likedBefore = listed.likedByMe();
    service->clearRequests();

    const QPoint centre = tile->geometry().center();
    QContextMenuEvent press(QContextMenuEvent::Mouse, centre, view->collectionView()->viewport()->mapToGlobal(centre));
    QCoreApplication::sendEvent(view->collectionView()->viewport(), &press);
    QMenu* menu = openPopup();
    ASSERT_TRUE(menu);
    const QString like = likedBefore ? QStringLiteral("Remove Like") : QStringLiteral("Like");
    EXPECT_EQ(titlesOf(menu), (QStringList{like, QStringLiteral("-"), QStringLiteral("Copy")}));
    ASSERT_TRUE(shownPreview()) << "the host's preview shows beside the menu";

    clickAction(menu, like);
    EXPECT_TRUE(waitFor([&] {
        return !requestsTo(likedBefore ? QStringLiteral("/1.1/favorites/destroy.json")
                                       : QStringLiteral("/1.1/favorites/create.json"))
                    .isEmpty();
    })) << "the like goes to the service";
    EXPECT_TRUE(waitFor([&] { return listed.likedByMe() != likedBefore; })) << "and the stored status follows";

    // The menu again, and a click on its preview opens the preview in the host.
    QCoreApplication::sendEvent(view->collectionView()->viewport(), &press);
    menu = openPopup();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().first()->text(), likedBefore ? QStringLiteral("Like") : QStringLiteral("Remove Like"));
    QWidget* again = shownPreview();
    ASSERT_TRUE(again);
    // An open popup receives the mouse events even for points outside it, so the click is sent to
    // the menu. The preview's centre is taken through global coordinates into the menu's own,
    // where it may lie outside the menu's rectangle.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->mapFromGlobal(again->mapToGlobal(again->rect().center())));
    EXPECT_TRUE(waitFor(
        [&] { return routes_.askedFor(QStringLiteral("commit")) == QStringList{QStringLiteral("hostPreview")}; }));
}

TEST_F(MediaColumn, ASidewaysDragSlidesThePictureOffTheAuthorAndTheText) {
    auto view = shownColumn();
    kit::IndexPath path;
    media::MediaViewCell* tile = tileAtTop(*view, 200, &path);
    ASSERT_TRUE(tile) << "no tile tall enough for its text";
    const model::Status listed = view->items()[size_t(path.row)].status;
    // A retweet's tile shows the author and the text of the status it carries, not those of the
    // person who retweeted it.
    const model::Status shown = listed.retweetedStatus() ? listed.retweetedStatus() : listed;
    EXPECT_EQ(tile->name()->text(), shown.user().name());
    EXPECT_EQ(tile->screenName()->text(), QStringLiteral("@") + shown.user().screenName());
    EXPECT_EQ(tile->text()->text(), shown.displayText());
    EXPECT_EQ(tile->revealOpacity(), 0) << "the picture hides the texts at first";

    struct Case {
        const char* what;
        int startX;
        int dx;
        int dy;
        bool slides;
    };
    // The first move of each drag uses up exactly this distance, and only what comes after it
    // moves the picture. In the first case the pointer ends at 100 + kSlop + 120 and the picture
    // stands at 120. On a tile 400 wide the reveal is then 120 / 200 = 0.6.
    const int slop = status::SwipableTableViewCellRecognizer::kSlop;
    const int y = tile->height() / 2;
    for (const Case& c : {Case{"a drag to the right slides", 100, 120, 0, true},
                          Case{"a drag from the left edge does not", 20, 120, 0, false},
                          Case{"a mostly vertical drag does not", 100, 4, 40, false}}) {
        SCOPED_TRACE(c.what);
        routes_.asked.clear();
        QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(c.startX, y));
        // The first move sets the direction of the drag: straight down when the case has a dy,
        // straight to the right otherwise.
        QTest::mouseMove(tile, QPoint(c.startX + (c.dy ? 0 : slop), y + (c.dy ? slop : 0)));
        QTest::mouseMove(tile, QPoint(c.startX + slop + c.dx, y + c.dy));
        if (c.slides) {
            EXPECT_EQ(tile->image()->x(), c.dx) << "the picture follows the drag";
            EXPECT_NEAR(tile->revealOpacity(), c.dx / (tile->width() / 2.0), 0.01);
        } else {
            EXPECT_EQ(tile->image()->x(), 0);
            EXPECT_EQ(tile->revealOpacity(), 0);
        }
        QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(c.startX + slop + c.dx, y + c.dy));
        // Waits for position and opacity together, so that the next case starts from a tile at
        // rest.
        EXPECT_TRUE(waitFor([&] { return tile->image()->x() == 0 && tile->revealOpacity() == 0; }, 5000))
            << "letting go slides the picture back";
        if (c.slides) {
            EXPECT_TRUE(routes_.askedFor(QStringLiteral("status")).isEmpty()) << "a slide opens nothing";
        }
    }
}

} // namespace
