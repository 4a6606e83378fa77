/*
 * Drives a table, a tile grid and a sideways tile strip with made-up touches and checks where
 * their scroll bars end up, whether they glide on after the lift, and what a tap or a pull at the
 * top does. Each test builds a Scrollable, which hides the differences between the three behind
 * one axis-relative point and one offset. Steps whose outcome hangs on speed go through touch(),
 * which sets the timestamps itself; the others use QTest's touch sequences. The steps within a
 * test share one view, so the offset left by one drag is the starting point of the next.
 */
#include "TableViewTestSource.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/CollectionViewGridLayout.h"
#include "kit/RefreshControl.h"
#include "kit/TouchScroller.h"
#include "support/EventLoopWaits.h"

#include <QPointingDevice>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTouchEvent>
#include <gtest/gtest.h>
#include <private/qeventpoint_p.h>

#include <memory>

using namespace nuvra::kit;

namespace {

class Tile : public CollectionViewCell {
public:
    Tile() : CollectionViewCell(QStringLiteral("tile")) {}
};

class Tiles : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int count = 200;
    // Gains an entry for each selection, so a tap reported twice would show as a size of 2.
    QList<IndexPath> selected;
    int numberOfItems(const CollectionView&, int) const override { return count; }
    CollectionViewCell* cellForItem(CollectionView& view, IndexPath) override {
        return view.dequeueReusableCell(QStringLiteral("tile"));
    }
    void didSelectItem(CollectionView&, IndexPath path) override { selected.append(path); }
};

enum class Kind { Table, Grid, Strip };

// One scroll area of each kind, 300 by 400, with far more content than fits along its axis.
struct Scrollable {
    explicit Scrollable(Kind kind) : kind(kind) {
        if (kind == Kind::Table) {
            rows.fill(1, 200);
            table = std::make_unique<TableView>();
            table->registerCell(QStringLiteral("row"), [] { return new FixedHeightCell; });
            table->setDelegate(&rows);
            table->setDataSource(&rows);
            area = table.get();
        } else {
            auto layout = std::make_unique<CollectionViewGridLayout>();
            // Tiles 90 wide and at least 10 apart fit at most three to a 300-pixel row, so 200 of
            // them need at least 67 rows, 6,690 pixels, against a height of 400. The strip fits at
            // most four to a column: at least 50 columns, 4,990 pixels, against a width of 300.
            layout->setItemSize({90, 90});
            layout->setMinimumInteritemSpacing(10);
            layout->setMinimumLineSpacing(10);
            if (kind == Kind::Strip)
                layout->setScrollDirection(Qt::Horizontal);
            collection = std::make_unique<CollectionView>(std::move(layout));
            collection->registerCell(QStringLiteral("tile"), [] { return new Tile; });
            collection->setDelegate(&tiles);
            collection->setDataSource(&tiles);
            area = collection.get();
        }
        area->resize(300, 400);
        area->show();
        // EXPECT and not ASSERT, which gtest does not allow in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(area));
    }
    bool sideways() const { return kind == Kind::Strip; }
    QScrollBar* bar() const { return sideways() ? area->horizontalScrollBar() : area->verticalScrollBar(); }
    int offset() const { return bar()->value(); }
    TouchScroller* scroller() const { return TouchScroller::of(area); }
    // A point `along` pixels down the axis and `across` across it, in the viewport.
    QPoint at(int along, int across = 45) const { return sideways() ? QPoint(along, across) : QPoint(across, along); }

    Kind kind;
    // The sources come before the views that are given their addresses: members are destroyed in
    // reverse order, so the views go first.
    SectionRowsSource rows;
    Tiles tiles;
    std::unique_ptr<TableView> table;
    std::unique_ptr<CollectionView> collection;
    // Not owned: points at whichever of the two views above was made, while the other stays null.
    QAbstractScrollArea* area = nullptr;
};

const char* name(Kind kind) {
    switch (kind) {
    case Kind::Table: return "table";
    case Kind::Grid: return "grid";
    case Kind::Strip: return "strip";
    }
    // Reached only for a value outside the enumerators. With no default case, a compiler can warn
    // when a new kind has no name here.
    return "";
}

QPointingDevice* touchScreen() {
    // Made on the first call and then reused, so the touches of the different tests come from one
    // device.
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// A touch with a timestamp of the test's choosing, as a touch screen's event reaches the viewport:
// the glide must follow these times, not when the events happen to arrive.
void touch(QWidget* viewport, QEventPoint::State state, QPoint at, ulong timestamp) {
    const QPointF global = viewport->mapToGlobal(QPointF(at));
    // The finger's id is 1 throughout, which ties a press, its moves and its release into one
    // touch. The viewport position serves as the scene position too; only the global one is
    // mapped.
    QEventPoint point = QMutableEventPoint::withTimeStamp(timestamp, 1, state, QPointF(at), QPointF(at), global);
    const QEvent::Type type = state == QEventPoint::State::Pressed    ? QEvent::TouchBegin
                              : state == QEventPoint::State::Released ? QEvent::TouchEnd
                                                                      : QEvent::TouchUpdate;
    QTouchEvent event(type, touchScreen(), Qt::NoModifier, {point});
    event.setTimestamp(timestamp);
    // sendEvent delivers before it returns, so a test can check the offset on its next line
    // without running the event loop.
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

TEST(TouchScroller, AFingerDragsTheTableTheGridAndTheStripAlongTheirAxisAndATapIsAClick) {
    for (const Kind kind : {Kind::Table, Kind::Grid, Kind::Strip}) {
        SCOPED_TRACE(name(kind));
        Scrollable view(kind);
        QWidget* viewport = view.area->viewport();
        ASSERT_GT(view.bar()->maximum(), 500);
        ASSERT_TRUE(view.scroller());
        EXPECT_EQ(view.scroller()->orientation(), view.sideways() ? Qt::Horizontal : Qt::Vertical);

        // Past the slop the content follows the finger, from where it was then; the touches' own
        // times say it rested before the lift, so it does not glide.
        const ulong t0 = 1'000'000;
        touch(viewport, QEventPoint::State::Pressed, view.at(250), t0);
        touch(viewport, QEventPoint::State::Updated, view.at(240), t0 + 10);
        EXPECT_TRUE(view.scroller()->isScrolling());
        // The offset becomes 240 - 100 = 140: the first 10 pixels, from 250 to 240, only passed
        // the slop and do not scroll. The 5 pixels across change nothing once the drag has its
        // axis.
        touch(viewport, QEventPoint::State::Updated, view.at(100, 50), t0 + 20);
        EXPECT_EQ(view.offset(), 140);
        touch(viewport, QEventPoint::State::Released, view.at(100, 50), t0 + 20 + FlickMotion::kRestMs + 30);
        EXPECT_FALSE(view.scroller()->isGliding());
        EXPECT_EQ(view.offset(), 140);

        // Dragged across the axis first, the touch is the widgets': nothing scrolls.
        QTest::touchEvent(viewport, touchScreen()).press(0, view.at(100, 40));
        // Forty pixels across against two along settle that this is no scroll, and the 98 pixels
        // along in the next move must not reopen the question. Each QTest sequence sends its event
        // when the temporary dies at the end of the statement.
        QTest::touchEvent(viewport, touchScreen()).move(0, view.at(102, 80));
        QTest::touchEvent(viewport, touchScreen()).move(0, view.at(200, 90));
        QTest::touchEvent(viewport, touchScreen()).release(0, view.at(200, 90));
        EXPECT_EQ(view.offset(), 140);

        // A tap reaches what is under the finger as a click.
        QTest::touchEvent(viewport, touchScreen()).press(0, view.at(60));
        QTest::touchEvent(viewport, touchScreen()).release(0, view.at(60));
        // Lets whatever the tap may have posted run before the counts are read.
        QCoreApplication::processEvents();
        // The lists cover the view's whole life, so a size of 1 also shows that neither drag above
        // was taken for a click.
        if (kind == Kind::Table)
            EXPECT_EQ(view.rows.opened.size(), 1);
        else
            EXPECT_EQ(view.tiles.selected.size(), 1);
    }
}

TEST(TouchScroller, TheGlideFollowsTheTouchesOwnTimesNotWhenTheyArrive) {
    for (const Kind kind : {Kind::Table, Kind::Strip}) {
        SCOPED_TRACE(name(kind));
        Scrollable view(kind);
        QWidget* viewport = view.area->viewport();
        const ulong t0 = 1'000'000;

        // A slow drag (100 pixels a second) whose events arrive all at once: no flick.
        touch(viewport, QEventPoint::State::Pressed, view.at(300), t0);
        // Ten pixels every 100 ms. The first step, to 290, uses up the slop, so the offset ends at
        // 290 - 220 = 70.
        for (int step = 1; step <= 8; ++step)
            touch(viewport, QEventPoint::State::Updated, view.at(300 - 10 * step), t0 + 100 * ulong(step));
        touch(viewport, QEventPoint::State::Released, view.at(220), t0 + 810);
        EXPECT_EQ(view.offset(), 70) << "the rows followed the finger past the slop";
        EXPECT_FALSE(view.scroller()->isGliding());

        // A quick flick (4,000 pixels a second) whose events arrive slowly: it glides.
        const ulong t1 = t0 + 5000;
        // The content starts at the 70 pixels left by the slow drag, and the timestamps jump 4,190
        // ms past its lift.
        touch(viewport, QEventPoint::State::Pressed, view.at(300), t1);
        for (int step = 1; step <= 4; ++step) {
            QTest::qWait(FlickMotion::kRestMs); // late delivery: a wall clock would call it a rest
            touch(viewport, QEventPoint::State::Updated, view.at(300 - 20 * step), t1 + 5 * ulong(step));
        }
        QTest::qWait(FlickMotion::kRestMs); // late delivery again, before the lift
        // By the timestamps the lift comes 2 ms after the last move, so the finger did not rest,
        // although kRestMs of real time went by.
        touch(viewport, QEventPoint::State::Released, view.at(220), t1 + 22);
        // Read before the wait below, so the 200 pixels expected on top of it come from the glide
        // and not from the drag.
        const int leftAt = view.offset();
        EXPECT_TRUE(view.scroller()->isGliding());
        ASSERT_TRUE(waitFor([&] { return !view.scroller()->isGliding(); }, 10000));
        EXPECT_GT(view.offset(), leftAt + 200);
    }
}

TEST(TouchScroller, PullingTheGridDownPastItsTopRefreshes) {
    Scrollable view(Kind::Grid);
    QWidget* viewport = view.area->viewport();
    auto* control = new RefreshControl;
    control->attach(view.area);
    // The spies are connected before the first touch, so their counts cover the whole pull.
    QSignalSpy refreshing(control, &RefreshControl::valueChanged);
    QSignalSpy ended(control, &RefreshControl::draggingEnded);

    QTest::touchEvent(viewport, touchScreen()).press(0, view.at(50));
    // These 10 pixels pass the slop and the pull is measured from here: the next move, to 60 plus
    // half the trigger distance, is a pull of exactly that half.
    QTest::touchEvent(viewport, touchScreen()).move(0, view.at(60));
    QTest::touchEvent(viewport, touchScreen()).move(0, view.at(60 + RefreshControl::kTriggerDistance / 2));
    EXPECT_EQ(view.offset(), 0) << "the tiles stay at their top; the drag is a pull";
    EXPECT_EQ(control->pullDistance(), RefreshControl::kTriggerDistance / 2);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(refreshing.size(), 0);
    // Ten pixels beyond the trigger distance as measured from 60. The refresh starts while the
    // finger is still down, so refreshing and dragging hold together here.
    QTest::touchEvent(viewport, touchScreen()).move(0, view.at(70 + RefreshControl::kTriggerDistance));
    EXPECT_EQ(refreshing.size(), 1);
    EXPECT_TRUE(control->isRefreshing());
    EXPECT_TRUE(control->isDragging());
    QTest::touchEvent(viewport, touchScreen()).release(0, view.at(70 + RefreshControl::kTriggerDistance));
    // Lifting the finger ends the drag alone; the refresh lasts until endRefreshing, which hides
    // the control within the call.
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(control->isDragging());
    EXPECT_FALSE(view.scroller()->isGliding()) << "a pull leaves no glide";
    EXPECT_EQ(control->height(), RefreshControl::kShownHeight) << "shown while refreshing";
    control->endRefreshing();
    EXPECT_FALSE(control->isVisible());
}
