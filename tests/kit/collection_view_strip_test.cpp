/*
 * Lays out a collection view as a strip that scrolls sideways and drives it with wheel, key and
 * mouse events. The fixture owns the view and keeps a plain pointer to its grid layout, so tests
 * can compare frames from the layout with offsets and selection from the view. The items object
 * answers for both data and selection, and records what was opened. The expected numbers all come
 * from the fixture's measures: a tile and its gap take 90 pixels, after an inset of 10.
 */
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/CollectionViewGridLayout.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

class Tile : public CollectionViewCell {
public:
    Tile() : CollectionViewCell(QStringLiteral("tile")) {}
    IndexPath shown;
};

class Items : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    std::vector<int> counts{40};
    QList<IndexPath> opened;
    int numberOfSections(const CollectionView&) const override { return int(counts.size()); }
    int numberOfItems(const CollectionView&, int section) const override { return counts[size_t(section)]; }
    CollectionViewCell* cellForItem(CollectionView& view, IndexPath path) override {
        auto* tile = static_cast<Tile*>(view.dequeueReusableCell(QStringLiteral("tile")));
        tile->shown = path;
        return tile;
    }
    void didSelectItem(CollectionView&, IndexPath path) override { opened.append(path); }
};

// A strip one tile high: tiles of 80 by 80, 10 apart, 10 in from each edge, in a view 300 wide.
struct StripFixture : ::testing::Test {
    void SetUp() override {
        auto owned = std::make_unique<CollectionViewGridLayout>();
        // The pointer is taken before the layout is moved into the view, which owns it from then
        // on. It is valid as long as the view is.
        layout = owned.get();
        layout->setScrollDirection(Qt::Horizontal);
        layout->setItemSize({80, 80});
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset(QMarginsF(10, 10, 10, 10));
        view = std::make_unique<CollectionView>(std::move(owned));
        view->registerCell(QStringLiteral("tile"), [] { return new Tile; });
        view->setDelegate(&items);
        view->setDataSource(&items);
        // A height of 100 is 10 + 80 + 10, room for one tile and the insets.
        view->resize(300, 100);
        view->show();
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    int offset() const { return view->contentOffset().x(); }
    QList<int> shownItems() const {
        QList<int> rows;
        for (const IndexPath& path : view->indexPathsForVisibleItems())
            rows.append(path.row);
        return rows;
    }
    // Sends one wheel event to the middle of the viewport, with the angle of a mouse wheel, the
    // pixels of a touchpad or both. Whether the view accepted it is kept, since an event left
    // unaccepted is what a parent would get to handle.
    void wheel(QPoint angle, QPoint pixels = {}) {
        QWheelEvent event(QPointF(150, 50), view->viewport()->mapToGlobal(QPointF(150, 50)), pixels, angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &event);
        lastWheelAccepted = event.isAccepted();
    }
    // Declared before the view and so destroyed after it: the view holds a pointer to the items as
    // its data source and delegate.
    Items items;
    CollectionViewGridLayout* layout = nullptr;
    std::unique_ptr<CollectionView> view;
    bool lastWheelAccepted = false;
};

} // namespace

TEST_F(StripFixture, TilesRunSidewaysInOneRowAndEachSectionStartsAColumnOfItsOwn) {
    items.counts = {3, 2};
    // The counts were changed behind the view's back, so it has to be told to ask again.
    view->reloadData();
    EXPECT_EQ(layout->columnCount(), 1) << "one tile to a column at this height";
    struct Expected {
        IndexPath path;
        QRectF frame;
    };
    // Section 0: 10 + 3 tiles of 80 with 10 between + 10; section 1 starts after both insets.
    const Expected expected[] = {
        {{0, 0}, {10, 10, 80, 80}},  {{0, 1}, {100, 10, 80, 80}}, {{0, 2}, {190, 10, 80, 80}},
        {{1, 0}, {290, 10, 80, 80}}, {{1, 1}, {380, 10, 80, 80}},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath(e.path)->frame, e.frame)
            << e.path.section << ":" << e.path.row;
    // Section 0 is 10 + 3 * 80 + 2 * 10 + 10 = 280 wide and section 1 is 10 + 2 * 80 + 10 + 10 =
    // 190, together 470.
    EXPECT_EQ(view->contentSize(), QSize(470, 100));

    // Twice as high, the tiles fill each column top to bottom first.
    view->resize(300, 190);
    // Now 10 + 80 + 10 + 80 + 10 = 190 holds two tiles to a column, so item 1 goes below item 0
    // and item 2 opens the next column.
    QCoreApplication::processEvents();
    EXPECT_EQ(layout->columnCount(), 2);
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({0, 1})->frame, QRectF(10, 100, 80, 80));
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({0, 2})->frame, QRectF(100, 10, 80, 80));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0) << "a strip never scrolls down";
}

TEST_F(StripFixture, AWheelTurnedDownOrSidewaysScrollsTheStripSidewaysAndItsTilesAreRecycled) {
    // The gap after the last tile is replaced by the right inset of the same size, so 40 steps of
    // 90 and the left inset give 3610, and the furthest offset is 3310.
    const int end = 10 + 40 * 90 - 300; // the content's width less the view's
    wheel({0, -120});
    EXPECT_GT(offset(), 0) << "a mouse wheel turned down moves the strip on";
    EXPECT_EQ(view->contentOffset().y(), 0);
    // The length of a notch is measured, not assumed, so the test holds for another scroll step.
    const int afterOneNotch = offset();
    wheel({0, 120});
    EXPECT_EQ(offset(), 0);
    wheel({-120, 0});
    EXPECT_EQ(offset(), afterOneNotch) << "a sideways wheel moves it the same way";
    wheel({}, {-35, 0});
    EXPECT_EQ(offset(), afterOneNotch + 35) << "a touchpad's pixels are taken as they are";

    // The limit of 200 turns ends the loop even if the strip stops moving before its end.
    for (int i = 0; i < 200 && offset() < end; ++i)
        wheel({0, -120});
    EXPECT_EQ(offset(), end);
    EXPECT_EQ(shownItems().last(), 39);
    wheel({0, -120});
    EXPECT_FALSE(lastWheelAccepted) << "at the end the wheel goes on to what holds the strip";
    // 300 pixels show 4 tiles at most, and half a view on each side adds 2 more each way.
    EXPECT_LE(view->cellsMade(), 10) << "tiles leaving the strip are reused for those coming in";
}

TEST_F(StripFixture, KeysMoveTheSelectionAlongTheStripAndScrollItIntoView) {
    struct Step {
        Qt::Key key;
        int expected;
    };
    // The first Right finds nothing selected and picks item 0, not 1. At item 0 a further Left
    // stays there.
    const Step steps[] = {
        {Qt::Key_Right, 0}, {Qt::Key_Right, 1}, {Qt::Key_End, 39},
        {Qt::Key_Left, 38}, {Qt::Key_Home, 0},  {Qt::Key_Left, 0},
    };
    for (const Step& step : steps) {
        QTest::keyClick(view.get(), step.key);
        ASSERT_TRUE(view->selectedItem()) << "after key " << step.key;
        EXPECT_EQ(view->selectedItem()->row, step.expected) << "after key " << step.key;
        const QRect tile = view->rectForItem(*view->selectedItem());
        EXPECT_TRUE(view->viewport()->rect().contains(tile)) << "after key " << step.key;
    }
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view.get(), Qt::Key_Right);
    // Tile 5 ends at 10 + 5 * 90 + 80 = 540, and 540 - 300 = 240 puts that edge at the view's
    // right side.
    EXPECT_EQ(offset(), 10 + 5 * 90 + 80 - 300) << "scrolled just far enough to show the sixth tile";
    QTest::keyClick(view.get(), Qt::Key_Return);
    // The list holds this one entry, so moving the selection with the keys did not open the items
    // it passed.
    EXPECT_EQ(items.opened, QList<IndexPath>{IndexPath({0, 5})});

    // A click picks the tile under the pointer wherever the strip is scrolled.
    const QRect tile = view->rectForItem({0, 4});
    // At an offset of 240 tile 4, which starts at 370 in the content, is at 130 in the viewport. A
    // click that ignored the offset would pick another tile.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_EQ(items.opened.last(), (IndexPath{0, 4}));
}
