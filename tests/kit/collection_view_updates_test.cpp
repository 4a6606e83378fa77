/*
 * Exercises a CollectionView from outside, checking its tiles, selection and key handling against
 * a small in-memory model of named items. NamedItems is both data source and delegate and answers
 * from its lists as they stand at the time, so a test first edits sections and then announces the
 * change to the view. The view asks back for counts and tiles, and the tests compare what it shows
 * with the model again. A name such as i5 stays with its item while the index path may change,
 * which is how an item is told apart from its place.
 */
#include "kit/WaterfallLayout.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/CollectionViewGridLayout.h"
#include "kit/TableViewChangeSet.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// Keeps the name last put into the tile and how often it was configured. The count runs over the
// tile's whole life and is not reset on reuse, so a 1 means it was filled once since it was made.
class NamedTile : public CollectionViewCell {
public:
    NamedTile() : CollectionViewCell(QStringLiteral("tile")) {}
    QString shown;
    int configured = 0;
};

// Items named by id, in sections; some can be refused selection; answers the waterfall's sizes.
class NamedItems : public CollectionViewDataSource, public CollectionViewDelegate, public WaterfallLayoutDelegate {
public:
    std::vector<QStringList> sections;
    std::vector<qreal> heights; // waterfall item heights of section 0
    QSet<QString> unselectable;
    QList<IndexPath> opened;

    // Numbers from 0, so named("i", 30) gives i0 to i29 and the number in a name is the item's row
    // before any edit.
    static QStringList named(const QString& prefix, int count) {
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids.append(prefix + QString::number(i));
        return ids;
    }
    // An unchecked lookup, so the path must fit sections as they are now. The reference lasts only
    // until that list is changed.
    const QString& at(IndexPath path) const { return sections[size_t(path.section)][path.row]; }

    int numberOfSections(const CollectionView&) const override { return int(sections.size()); }
    int numberOfItems(const CollectionView&, int section) const override {
        return int(sections[size_t(section)].size());
    }
    CollectionViewCell* cellForItem(CollectionView& view, IndexPath path) override {
        // The cast holds because each view here registers a factory under this name that makes
        // nothing but NamedTile; the registration has to come before the view asks for its first
        // tile.
        auto* tile = static_cast<NamedTile*>(view.dequeueReusableCell(QStringLiteral("tile")));
        tile->shown = at(path);
        ++tile->configured;
        return tile;
    }
    bool shouldSelectItem(const CollectionView&, IndexPath path) const override {
        return !unselectable.contains(at(path));
    }
    // Only records. The tests read the list to tell opening with Return or Enter from a mere move
    // of the selection, which must leave it alone.
    void didSelectItem(CollectionView&, IndexPath path) override { opened.append(path); }
    // Heights are looked up by row alone, so once the list holds anything it needs an entry for
    // each row. Left empty, it makes each item 100 by 100.
    QSizeF sizeForItemAtIndexPath(CollectionView&, WaterfallLayout&, IndexPath path) override {
        return QSizeF(100, heights.empty() ? 100 : heights[size_t(path.row)]);
    }
};

struct GridItemsFixture : ::testing::Test {
    void SetUp() override {
        auto owned = std::make_unique<CollectionViewGridLayout>();
        owned->setItemSize({60, 40});
        owned->setMinimumInteritemSpacing(10);
        owned->setMinimumLineSpacing(10);
        owned->setSectionInset(QMarginsF(5, 5, 5, 5));
        view = std::make_unique<CollectionView>(std::move(owned));
        // Keeps the full width for tiles: a bar beside them taking more than 10 would leave room
        // for only two columns, and the paths expected below would no longer hold.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->registerCell(QStringLiteral("tile"), [this] {
            ++made;
            return new NamedTile;
        });
        view->setPrefetchDistance(0);
        view->setDelegate(&items);
        items.sections = {NamedItems::named(QStringLiteral("i"), 30)};
        // Inside the insets 210 remain: three tiles and two gaps take 200, a fourth tile would
        // need 270. Rows start at 5, 55, 105 and 155, so i0 to i11 are in sight and the fifth row,
        // at 205, is just out.
        view->resize(220, 200); // three columns of 60; four rows of 50 in sight
        view->setDataSource(&items);
        view->show();
        view->setFocus();
        QCoreApplication::processEvents();
    }
    // Every tile shows the item at its path, at its frame.
    void expectTilesMatchItems() const {
        // Looks at visible tiles only. A failed ASSERT leaves this helper, not the test that
        // called it.
        for (CollectionViewCell* cell : view->visibleCells()) {
            const auto path = view->indexPathForCell(cell);
            ASSERT_TRUE(path);
            EXPECT_EQ(static_cast<NamedTile*>(cell)->shown, items.at(*path));
            EXPECT_EQ(cell->geometry(), view->rectForItem(*path));
        }
    }
    NamedTile* tileOf(IndexPath path) const { return static_cast<NamedTile*>(view->cellForItem(path)); }
    void press(Qt::Key key) { QTest::keyClick(view.get(), key); }
    // Right for a scrolled view because rectForItem is expected in viewport coordinates, the same
    // ones a tile's geometry is compared in above.
    bool fullyVisible(IndexPath path) const { return view->viewport()->rect().contains(view->rectForItem(path)); }

    NamedItems items;
    // Declared after items and so destroyed before it: the view was given the address of items as
    // delegate and data source.
    std::unique_ptr<CollectionView> view;
    int made = 0;
};

} // namespace

// Deletions and a move's source count in the list before the batch, insertions and a move's target
// in the list after it. The new order is new i1 i3 i10 i4 i5 and so on: i4 and i5 lose two items
// ahead of them and gain two, so both end at the path they had.
TEST_F(GridItemsFixture, ABatchKeepsTheTilesOfItemsThatStayAndTheSelectionFollowsItsItem) {
    NamedTile* tile5 = tileOf({0, 5});
    NamedTile* tile10 = tileOf({0, 10});
    ASSERT_TRUE(tile5 && tile10);
    view->selectItem(IndexPath{0, 4});
    const int madeBefore = made;

    // i0 and i2 go, "new" comes first, i10 moves to the fourth place.
    QStringList next = items.sections[0];
    next.removeAll(QStringLiteral("i0"));
    next.removeAll(QStringLiteral("i2"));
    next.removeAll(QStringLiteral("i10"));
    next.insert(0, QStringLiteral("new"));
    next.insert(3, QStringLiteral("i10"));
    items.sections[0] = next;
    view->performBatchUpdates({.deletions = {{0, 0}, {0, 2}}, .insertions = {{0, 0}}, .moves = {{{0, 10}, {0, 3}}}});

    EXPECT_EQ(view->numberOfItems(0), 29);
    expectTilesMatchItems();
    EXPECT_EQ(tileOf({0, 5}), tile5) << "i5 stays in place and keeps its tile";
    EXPECT_EQ(tileOf({0, 3}), tile10) << "a moved item takes its tile along";
    EXPECT_EQ(tile10->configured, 1) << "and is not configured again";
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 4}));
    EXPECT_EQ(items.at(*view->selectedItem()), QStringLiteral("i4"));
    EXPECT_TRUE(tileOf({0, 4})->isSelected());
    // In sight were i0 to i11. Afterwards new and i12 come in while i0 and i2 leave, so two tiles
    // are freed for two items; one extra tile is tolerated.
    EXPECT_LE(made, madeBefore + 1) << "tiles of deleted items serve the new ones";

    // A reload configures that item's tile again and no other.
    const int configured = tile5->configured;
    items.sections[0][6] = QStringLiteral("i6 edited");
    view->reloadItems({{0, 6}});
    expectTilesMatchItems();
    EXPECT_EQ(tile5->configured, configured);
    EXPECT_EQ(tileOf({0, 6})->shown, QStringLiteral("i6 edited"));

    // Deleting the selected item clears the selection.
    items.sections[0].removeAt(4);
    view->deleteItems({{0, 4}});
    EXPECT_FALSE(view->selectedItem());
    expectTilesMatchItems();
}

TEST_F(GridItemsFixture, AStoreChangeSetAppliesThroughTheTablesAdapter) {
    // A result's change set: old rows 1 and 3 deleted, new rows 0 and 5 inserted, old row 7 modified.
    QStringList next = items.sections[0];
    // Edits go by old rows from the highest down, so no removal shifts a row still to be used;
    // insertions then go upward by new rows. The result is a i0 i2 i4 i5 b i6 i7, with i7 at row 7
    // again after two removals and two insertions ahead of it.
    next[7] = QStringLiteral("i7 edited");
    next.removeAt(3);
    next.removeAt(1);
    next.insert(0, QStringLiteral("a"));
    next.insert(5, QStringLiteral("b"));
    items.sections[0] = next;
    view->performBatchUpdates(tableUpdatesFromChangeSet({1, 3}, {0, 5}, {7}));
    EXPECT_EQ(view->numberOfItems(0), 30);
    expectTilesMatchItems();
    EXPECT_EQ(tileOf({0, 5})->shown, QStringLiteral("b"));
    EXPECT_EQ(tileOf({0, 7})->shown, QStringLiteral("i7 edited"));
}

TEST_F(GridItemsFixture, ABatchThatDoesNotAddUpIsReadAgainWhole) {
    items.sections[0].removeFirst();
    items.sections[0].removeFirst();
    view->deleteItems({{0, 0}}); // two went, one was announced
    // By the announced deletion there would be 29 items; the data source's own count wins.
    EXPECT_EQ(view->numberOfItems(0), 28);
    expectTilesMatchItems();

    items.sections.push_back({QStringLiteral("x")});
    view->insertItems({{1, 0}}); // a new section is a reload too
    EXPECT_EQ(view->numberOfSections(), 2);
    EXPECT_EQ(view->numberOfItems(1), 1);
}

TEST_F(GridItemsFixture, ArrowKeysMoveTheSelectionOverTheGridAndReturnOpens) {
    // Rows of three: i0 i1 i2 / i3 i4 i5 / ...
    press(Qt::Key_Down);
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 0})) << "the first key selects the first item";
    EXPECT_TRUE(items.opened.isEmpty()) << "moving the selection opens nothing";
    press(Qt::Key_Right);
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 1}));
    press(Qt::Key_Down);
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 4}));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 2})) << "Left goes back across the row's start";
    press(Qt::Key_Up);
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 2})) << "nothing above the first row";
    EXPECT_TRUE(view->cellForItem({0, 2})->isSelected());

    // Down past the bottom scrolls the selected item into view.
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Down);
    // Six rows of three from i2 make 2 + 18 = 20. That row spans 305 to 345 of the content, below
    // the 200 in sight, so the view has to scroll by at least 145.
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 20}));
    EXPECT_TRUE(fullyVisible({0, 20}));
    EXPECT_GT(view->contentOffset().y(), 0);
    press(Qt::Key_End);
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 29}));
    EXPECT_TRUE(fullyVisible({0, 29}));
    press(Qt::Key_Home);
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 0}));
    EXPECT_TRUE(fullyVisible({0, 0}));

    press(Qt::Key_Return);
    ASSERT_EQ(items.opened.size(), 1);
    EXPECT_EQ(items.opened.first(), (IndexPath{0, 0}));
    press(Qt::Key_Enter);
    EXPECT_EQ(items.opened.size(), 2);
}

TEST_F(GridItemsFixture, KeysCrossSectionsAndSkipItemsThatCannotBeSelected) {
    // Section 0: a0 a1 a2 / a3 a4 a5 / a6; section 1 starts a new row: b0 b1 b2 / b3.
    items.sections = {NamedItems::named(QStringLiteral("a"), 7), NamedItems::named(QStringLiteral("b"), 4)};
    items.unselectable = {QStringLiteral("b1")};
    view->reloadData();
    view->selectItem(IndexPath{0, 5});
    // The row right below a5 holds only a6, in the first column, so Down passes over it to b2 in
    // the third.
    press(Qt::Key_Down);
    EXPECT_EQ(view->selectedItem(), (IndexPath{1, 2})) << "the same column, in the next section";
    press(Qt::Key_Left);
    EXPECT_EQ(view->selectedItem(), (IndexPath{1, 0})) << "b1 cannot be selected";
    press(Qt::Key_Left);
    EXPECT_EQ(view->selectedItem(), (IndexPath{0, 6}));
    // Right from a6 goes on to b0, the next item in order, and Down from there to b3.
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    EXPECT_EQ(view->selectedItem(), (IndexPath{1, 3}));
    press(Qt::Key_Down);
    EXPECT_EQ(view->selectedItem(), (IndexPath{1, 3})) << "nothing below the last row";
    press(Qt::Key_Up);
    EXPECT_EQ(view->selectedItem(), (IndexPath{1, 0}));

    // Without a selection Return does nothing.
    view->selectItem(std::nullopt);
    press(Qt::Key_Return);
    EXPECT_TRUE(items.opened.isEmpty());
}

TEST(CollectionViewKeys, UpAndDownStayInTheirColumnOfAWaterfall) {
    NamedItems items;
    items.sections = {NamedItems::named(QStringLiteral("w"), 5)};
    // Leaving gaps aside, w0 makes the left column 100, w1 and w2 bring the right one to 100, and
    // w3 makes the left 200, so w4 goes right.
    items.heights = {100, 50, 50, 100, 50};
    CollectionView view(std::make_unique<WaterfallLayout>());
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.registerCell(QStringLiteral("tile"), [] { return new NamedTile; });
    view.setDelegate(&items);
    view.resize(210, 400); // two columns of 100
    view.setDataSource(&items);
    view.show();
    view.setFocus();
    QCoreApplication::processEvents();
    // Left column: w0, w3; right column: w1, w2, w4, each item going to the shorter column.
    const int left = view.rectForItem({0, 0}).left();
    // Asserted before any key is pressed, since the moves below mean nothing if the items lie in
    // other columns.
    ASSERT_EQ(view.rectForItem({0, 3}).left(), left);
    ASSERT_NE(view.rectForItem({0, 2}).left(), left);
    ASSERT_EQ(view.rectForItem({0, 4}).left(), view.rectForItem({0, 2}).left());

    view.selectItem(IndexPath{0, 0});
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.selectedItem(), (IndexPath{0, 3}));
    // Right follows item order, from w3 to w4, while Up and Down look for the nearest item in the
    // same column: Down from w0 has just skipped w1 and w2.
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.selectedItem(), (IndexPath{0, 4}));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.selectedItem(), (IndexPath{0, 2}));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.selectedItem(), (IndexPath{0, 1}));
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(items.opened.size(), 1);
    EXPECT_EQ(items.opened.first(), (IndexPath{0, 1}));
}
