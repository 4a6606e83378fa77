/*
 * Checks collection views with two layouts: a waterfall, which puts items of given proportions
 * into columns, and a grid of tiles of one size. The shared items object supplies counts, cells
 * and proportions, and can answer differently for section 1. Waterfall tests mostly compare frames
 * worked out by hand with those of the layout. Grid tests look at the view: which cells it makes
 * and reuses, what it puts on the window and which tile a click or tap selects. In both fixtures
 * the cell factory and the delegate are set before the data source, so the view can make cells as
 * soon as it has items.
 */
#include "kit/WaterfallLayout.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/CollectionViewGridLayout.h"
#include "support/EventLoopWaits.h"

#include <QLabel>
#include <QPainter>
#include <QPointingDevice>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::kit;
using Direction = WaterfallLayoutItemRenderDirection;

namespace {

class Tile : public CollectionViewCell {
public:
    Tile() : CollectionViewCell(QStringLiteral("tile")) {}
    // Set when the cell is handed out, so a test can tell whether a reused tile was filled for the
    // item it now stands for.
    IndexPath shown;

protected:
    // A colour of its item's own, so pixels left from another item show.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // 47 and 360 share no factor, so the hues of the grid's 300 items are all different: row 1
        // has 47, row 8 has 376 - 360 = 16.
        painter.fillRect(rect(), QColor::fromHsv((shown.row * 47) % 360, 200, 220));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(shown.row));
    }
};

// Items of given proportions in sections; answers the waterfall's questions, some per section.
class Items : public CollectionViewDataSource, public CollectionViewDelegate, public WaterfallLayoutDelegate {
public:
    // One inner list per section, with one size per item. The waterfall uses the sizes as
    // proportions, while with the grid just their number matters.
    std::vector<std::vector<QSizeF>> sections;
    // These three answer for section 1 alone. Left empty, and for other sections, the delegate
    // gives nullopt and the layout's own setting applies.
    std::optional<int> columnsOfSection1;
    std::optional<QMarginsF> insetOfSection1;
    std::optional<qreal> headerOfSection1;
    QList<IndexPath> selected;

    int numberOfSections(const CollectionView&) const override { return int(sections.size()); }
    int numberOfItems(const CollectionView&, int section) const override {
        return int(sections[size_t(section)].size());
    }
    CollectionViewCell* cellForItem(CollectionView& view, IndexPath path) override {
        auto* tile = static_cast<Tile*>(view.dequeueReusableCell(QStringLiteral("tile")));
        tile->shown = path;
        return tile;
    }
    QWidget* viewForSupplementaryElement(CollectionView&, const QString& kind, IndexPath path) override {
        return new QLabel(kind + QString::number(path.section));
    }
    void didSelectItem(CollectionView&, IndexPath path) override { selected.append(path); }

    QSizeF sizeForItemAtIndexPath(CollectionView&, WaterfallLayout&, IndexPath path) override {
        return sections[size_t(path.section)][size_t(path.row)];
    }
    std::optional<int> columnCountForSection(CollectionView&, WaterfallLayout&, int section) override {
        return section == 1 ? columnsOfSection1 : std::nullopt;
    }
    std::optional<QMarginsF> insetForSectionAtIndex(CollectionView&, WaterfallLayout&, int section) override {
        return section == 1 ? insetOfSection1 : std::nullopt;
    }
    std::optional<qreal> heightForHeaderInSection(CollectionView&, WaterfallLayout&, int section) override {
        return section == 1 ? headerOfSection1 : std::nullopt;
    }
};

// A waterfall view without data: a test calls setItems once its settings are made. The scroll bar
// is off so that the columns have the full 210 pixels whatever the content's height.
struct WaterfallFixture : ::testing::Test {
    void SetUp() override {
        auto owned = std::make_unique<WaterfallLayout>();
        layout = owned.get();
        view = std::make_unique<CollectionView>(std::move(owned));
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->registerCell(QStringLiteral("tile"), [] { return new Tile; });
        view->setDelegate(&items);
        view->resize(210, 300); // two columns of 100 with 10 between
        view->show();
    }
    // The sizes are stored before the source is set, because the view and its layout read them
    // through it.
    void setItems(std::vector<std::vector<QSizeF>> sections) {
        items.sections = std::move(sections);
        view->setDataSource(&items);
    }
    QRectF frame(int section, int item) const {
        // The item must exist: the optional is used without a check, and it is empty for an
        // unknown path.
        return layout->layoutAttributesForItemAtIndexPath({section, item})->frame;
    }
    Items items;
    WaterfallLayout* layout = nullptr;
    std::unique_ptr<CollectionView> view;
};

} // namespace

TEST_F(WaterfallFixture, ItemsGoToTheShortestColumnScaledToTheColumnWidth) {
    // Item 4 has no height either but still adds its spacing, which takes column 0 to 120. So item
    // 5 goes to column 1 at 110, ends at 210, and leaves that column the longest.
    setItems({{{100, 100}, {200, 100}, {100, 30}, {0, 50}, {-4, 10}, {50, 50}}});
    struct Expected {
        int item;
        QRectF frame;
    };
    const Expected expected[] = {
        {0, {0, 0, 100, 100}},   // equal heights: the left column
        {1, {110, 0, 100, 50}},  // 200 x 100 scaled to the width of 100
        {2, {110, 60, 100, 30}}, // column 1 (60) is shorter than column 0 (110)
        {3, {110, 100, 100, 0}}, // no width: no height, but the spacing below it
        {4, {0, 110, 100, 0}},   // both columns at 110: the left one
        {5, {110, 110, 100, 100}},
    };
    for (const Expected& row : expected)
        EXPECT_EQ(frame(0, row.item), row.frame) << "item " << row.item;
    EXPECT_EQ(layout->collectionViewContentSize(), QSizeF(210, 210))
        << "the longest column without its trailing spacing";
    // Both columns are now equally long, and the tie goes to the lower index.
    EXPECT_EQ(layout->longestColumnIndexInSection(0), 0) << "after a section every column holds its bottom";

    // With a fixed direction the columns alternate whatever their heights. A column's left edge is
    // its index times 110, the width of 100 and the gap of 10.
    for (const auto& [direction, columns] :
         {std::pair{Direction::chtCollectionViewWaterfallLayoutItemRenderDirectionLeftToRight, std::vector{0, 1, 0, 1}},
          std::pair{Direction::chtCollectionViewWaterfallLayoutItemRenderDirectionRightToLeft,
                    std::vector{1, 0, 1, 0}}}) {
        layout->setItemRenderDirection(direction);
        view->reloadData();
        for (int item = 0; item < 4; ++item)
            EXPECT_EQ(frame(0, item).x(), columns[size_t(item)] * 110) << "item " << item;
    }
}

TEST_F(WaterfallFixture, SectionsStackWithInsetsHeadersAndTheDelegatesAnswers) {
    layout->setSectionInset(QMarginsF(5, 8, 5, 12));
    layout->setFooterHeight(15);
    // Set before setItems, so the delegate already has these answers when the layout first asks
    // for them.
    items.columnsOfSection1 = 1;
    items.insetOfSection1 = QMarginsF(0, 0, 0, 0);
    items.headerOfSection1 = 20;
    setItems({{{1, 1}, {1, 2}, {1, 1}}, {{4, 1}, {2, 1}}});
    // Section 0: item width floor((210 - 10 - 10) / 2) = 95.
    EXPECT_EQ(frame(0, 0), QRectF(5, 8, 95, 95));
    EXPECT_EQ(frame(0, 1), QRectF(110, 8, 95, 190));
    // The first column is free again at 8 + 95 + 10 = 113, the second at 8 + 190 + 10 = 208, so
    // item 2 goes to the first.
    EXPECT_EQ(frame(0, 2), QRectF(5, 113, 95, 95));
    const qreal section0Bottom = 113 + 95 + 12; // the longer column (item 2 ends it), plus the inset
    const auto footer0 = layout->layoutAttributesForSupplementaryView(WaterfallElementKindSectionFooter, {0, 0});
    EXPECT_EQ(footer0.frame, QRectF(0, section0Bottom, 210, 15));
    // Section 1: its own header height, no inset, one column at the full width.
    const auto header1 = layout->layoutAttributesForSupplementaryView(WaterfallElementKindSectionHeader, {1, 0});
    // Section 0 ends at 220, its footer at 235 and this header at 255, which is where the items of
    // section 1 begin.
    EXPECT_EQ(header1.frame, QRectF(0, section0Bottom + 15, 210, 20));
    // A 4 by 1 item at a width of 210 would be 52.5 high; the fraction is dropped.
    EXPECT_EQ(frame(1, 0), QRectF(0, section0Bottom + 35, 210, 52));
    EXPECT_EQ(frame(1, 1), QRectF(0, section0Bottom + 35 + 52 + 10, 210, 105));
    EXPECT_TRUE(layout->layoutAttributesForSupplementaryView(WaterfallElementKindSectionHeader, {0, 0}).isEmpty())
        << "section 0 has no header";
    EXPECT_TRUE(layout->layoutAttributesForSupplementaryView(QStringLiteral("other"), {1, 0}).isEmpty());
    // Section 1 has items 0 and 1, and there is no section 2. Paths outside the data give an empty
    // optional.
    EXPECT_FALSE(layout->layoutAttributesForItemAtIndexPath({1, 2}));
    EXPECT_FALSE(layout->layoutAttributesForItemAtIndexPath({2, 0}));
    // The footer of section 0 has its view while in sight.
    ASSERT_NE(view->supplementaryView(WaterfallElementKindSectionFooter, {0, 0}), nullptr);
    // The view is 300 high and not scrolled, so the footer at 220 is in sight and its place in the
    // content is also its place in the viewport.
    EXPECT_EQ(view->supplementaryView(WaterfallElementKindSectionFooter, {0, 0})->geometry().top(),
              int(section0Bottom));
}

TEST_F(WaterfallFixture, RectangleQueriesFindEveryElementTheyMeet) {
    // Item 1 is tall and sits in the middle of the first run of 20; the run's last item ends far
    // above its bottom, so an index of only the first and last frames of each run misses it.
    std::vector<QSizeF> sizes{{1, 0.1}, {1, 10}};
    for (int i = 0; i < 70; ++i)
        sizes.push_back({1, 0.1});
    // Item 1 becomes 1000 high in the right column, while the others are 10 high and advance by 20
    // with their spacing. They pile up on the left until that column passes 1010.
    setItems({sizes});
    // The reference answer: tests the frame of every item, with no index to go wrong. The lists
    // are compared as they are, so the query has to return its finds in the same order too.
    const auto bruteForce = [this](const QRectF& rect) {
        QList<IndexPath> found;
        for (const auto& element : layout->allItemAttributes())
            if (element.frame.intersects(rect))
                found.append(element.indexPath);
        return found;
    };
    const auto queried = [this](const QRectF& rect) {
        QList<IndexPath> found;
        for (const auto& element : layout->layoutAttributesForElementsInRect(rect))
            found.append(element.indexPath);
        return found;
    };
    const QRectF rects[] = {
        {110, 600, 100, 50}, {0, 600, 210, 50}, {0, 1300, 100, 100}, {0, 0, 210, 30}, {0, 5000, 210, 10}};
    for (const QRectF& rect : rects)
        EXPECT_EQ(queried(rect), bruteForce(rect)) << rect.y();
    // Asked for by name as well, so the tall item cannot be missing from both lists unnoticed.
    EXPECT_TRUE(queried({110, 600, 100, 50}).contains(IndexPath{0, 1}));
    for (const IndexPath& path : queried({0, 1300, 100, 100}))
        EXPECT_GE(path.row, 20) << "a rectangle low in the content only looks at the runs that reach it";
}

// Counts how often the layout is prepared. A width change must cost exactly one pass, since column
// widths depend on it, and a change of height must cost none.
TEST_F(WaterfallFixture, OnlyAWidthChangeRecomputesTheLayout) {
    setItems({{{1, 1}, {1, 1}}});
    const int prepared = view->prepareCount();
    view->resize(210, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->prepareCount(), prepared);
    view->verticalScrollBar()->setValue(10);
    EXPECT_EQ(view->prepareCount(), prepared);
    view->resize(310, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->prepareCount(), prepared + 1);
    // (310 - 10) / 2 = 150 is the new column width, so the second column starts at 160.
    EXPECT_EQ(frame(0, 1), QRectF(160, 0, 150, 150));
}

namespace {

// A grid of 300 tiles that counts how many cells its factory makes. The count, set against the
// number of cells in sight, shows whether scrolling reuses them.
struct GridFixture : ::testing::Test {
    void SetUp() override {
        auto owned = std::make_unique<CollectionViewGridLayout>();
        grid = owned.get();
        grid->setItemSize({60, 40});
        grid->setMinimumInteritemSpacing(10);
        grid->setMinimumLineSpacing(10);
        grid->setSectionInset(QMarginsF(5, 5, 5, 5));
        view = std::make_unique<CollectionView>(std::move(owned));
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->registerCell(QStringLiteral("tile"), [this] {
            ++made;
            return new Tile;
        });
        // No cells are wanted ahead of the visible part, so the number of cells can be worked out
        // from the view's height.
        view->setPrefetchDistance(0);
        view->setDelegate(&items);
        items.sections = {std::vector<QSizeF>(300, QSizeF(1, 1))};
        view->resize(220, 200); // 210 inside the insets: three columns of 60 with 10 between
        view->setDataSource(&items);
        view->show();
        QCoreApplication::processEvents();
    }
    Items items;
    CollectionViewGridLayout* grid = nullptr;
    std::unique_ptr<CollectionView> view;
    int made = 0;
};

} // namespace

TEST_F(GridFixture, TilesFillRowsAndAreRecycledWhileScrolling) {
    EXPECT_EQ(grid->columnCount(), 3);
    // Item 4 is the second tile of the second row: 5 + 60 + 10 = 75 across and 5 + 40 + 10 = 55
    // down. Three tiles and two gaps use 200 of the 210 pixels, and the 10 left over are not
    // spread into the gaps.
    EXPECT_EQ(view->rectForItem({0, 4}), QRect(75, 55, 60, 40));
    EXPECT_EQ(view->contentSize().height(), 5 + 100 * 40 + 99 * 10 + 5);
    // Rows start at 5, 55, 105 and 155; the next, at 205, is below the view.
    const int shown = int(view->visibleCells().size());
    EXPECT_EQ(shown, 3 * 4) << "four rows of 50 reach into 200 pixels";
    for (int step = 0; step < 60; ++step)
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 37);
    // While scrolling, a fifth row can reach into the view, which takes 3 more tiles. The limit
    // leaves room for one row beyond that.
    EXPECT_LE(made, shown + 6) << "scrolling reuses tiles";
    // A reused cell has to match its new path in both ways: filled with that item's data and moved
    // to that item's place.
    for (CollectionViewCell* cell : view->visibleCells()) {
        const auto path = view->indexPathForCell(cell);
        ASSERT_TRUE(path);
        EXPECT_EQ(static_cast<Tile*>(cell)->shown, *path);
        EXPECT_EQ(cell->geometry(), view->rectForItem(*path));
    }
}

TEST_F(GridFixture, TheWindowShowsWhatAFullPaintOfTheScrolledViewShows) {
    // Scrolling moves the pixels already on the window and paints the strip it uncovers: after
    // each step, small or large, up or down, the window must hold what painting it all would.
    const auto onWindow = [&] {
        // Reads the pixels the window really shows, not a new rendering. Both pictures are brought
        // to one format so that they can be compared.
        return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_TRUE(waitFor([&] { return onWindow().size() == view->size(); }));
    // The steps cover the different cases: 190 leaves 10 pixels of the old picture in the view,
    // 264 to 600 leaves none, 560 goes back up by 40 and 2999 by a single pixel.
    for (const int position : {37, 74, 74 + 190, 600, 560, 0, 3000, 2999}) {
        SCOPED_TRACE(position);
        view->verticalScrollBar()->setValue(position);
        const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The window is updated through the event loop some time after the scroll bar moved, hence
        // the wait.
        EXPECT_TRUE(waitFor([&] { return onWindow() == painted; }, 5000));
    }
}

TEST_F(GridFixture, AClickOrATouchTapSelectsTheTileUnderIt) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->rectForItem({0, 4}).center());
    ASSERT_EQ(items.selected.size(), 1);
    EXPECT_EQ(items.selected.first(), (IndexPath{0, 4}));
    EXPECT_TRUE(view->cellForItem({0, 4})->isSelected());
    // Tiles end at 65 across and 45 down, and the next begin at 75 and 55, so this point is in
    // both gaps. A click there selects nothing new.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(70, 50)); // the gap between tiles
    EXPECT_EQ(items.selected.size(), 1);

    // Static, so the touch device is made once even if the test is run again in the same process.
    static QPointingDevice* screen = QTest::createTouchDevice();
    const QPoint tile = view->rectForItem({0, 7}).center();
    // QTest sends the touch when the temporary sequence is destroyed at the end of the statement.
    // Press and release are two statements so that the view gets two events.
    QTest::touchEvent(view->viewport(), screen).press(0, tile);
    QTest::touchEvent(view->viewport(), screen).release(0, tile);
    QCoreApplication::processEvents();
    ASSERT_EQ(items.selected.size(), 2);
    EXPECT_EQ(items.selected.last(), (IndexPath{0, 7}));
    // One tile is selected at a time: the tap on item 7 takes the selection from item 4.
    EXPECT_FALSE(view->cellForItem({0, 4})->isSelected());
}

TEST_F(GridFixture, FlushingThePoolAfterALayoutChangeMakesNewTiles) {
    // Scrolling away and back leaves cells of the old kind in the reuse pool, which is what the
    // flush has to get rid of.
    view->verticalScrollBar()->setValue(400);
    view->verticalScrollBar()->setValue(0);
    grid->setItemSize({100, 100});
    // Read after the new item size is set, so cells made because of that change do not count as
    // made by the flush.
    const int before = made;
    // Registered under the same name, this factory takes the place of the first. Its tiles carry a
    // mark by which they are told from the old ones.
    view->registerCell(QStringLiteral("tile"), [this] {
        ++made;
        auto* tile = new Tile;
        tile->setProperty("big", true);
        return tile;
    });
    view->flushReusePool();
    // 5 + 100 + 10 + 100 + 5 = 220, so two tiles fit the width exactly.
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_GT(made, before);
    // The cells in sight must be new as well, not just those that were waiting in the pool.
    for (CollectionViewCell* cell : view->visibleCells())
        EXPECT_TRUE(cell->property("big").toBool());
}
