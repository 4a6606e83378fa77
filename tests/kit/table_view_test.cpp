/*
 * Checks a table view by handing it rows whose heights are known and reading back its geometry,
 * its cells and its counters. The row source holds a plain vector that the table reads by row
 * number, and cells carry a copy of their row's id, so a recycled cell still showing another row's
 * content is caught. Where a test adds or removes rows, it changes the vector first and then tells
 * the table, which reads the new count and ids from it. Layout, painting and the preparing of rows
 * outside the viewport are spread over turns of the event loop, so tests run the loop or wait
 * before they compare.
 */
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "support/EventLoopWaits.h"

#include <QLabel>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace nuvra::kit;

namespace {

// A cell whose height is given by the row's content, as a text cell's would be.
class SizedCell : public TableViewCell {
public:
    SizedCell() : TableViewCell(QStringLiteral("sized")) {}
    // The width decides between two answers: with a height of 50 and narrowExtra of 40, a width of
    // 280 gives 90, while 300 or more gives 50.
    int preferredHeight(int width) const override { return width < 300 ? height + narrowExtra : height; }
    // Counts and nothing more: height, narrowExtra and rowId keep the values of the previous row
    // until cellForRow overwrites them.
    void prepareForReuse() override { ++reuses; }
    int height = 0;
    int narrowExtra = 0; // taller under 300 pixels, as wrapped text is
    QString rowId;
    int reuses = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        // Counted per paint event, so a test can tell whether a turn of the event loop really
        // painted the cell.
        ++paints;
        TableViewCell::paintEvent(event);
    }
};

// Serves as data source and delegate at once. Sections are ignored: the vector index is the row
// number, and the tests address section 0 throughout. Look-ups are not range checked, so a path
// must lie below rows.size().
class RowsSource : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::pair<QString, int>> rows; // id, height
    int cellsMade = 0;
    // Row number from the last didSelectRow, or -1 while nothing has been selected.
    int selected = -1;
    int narrowExtra = 0;

    int numberOfRows(const TableView&, int) const override { return int(rows.size()); }
    QString identifierForRow(const TableView&, IndexPath path) const override { return rows[size_t(path.row)].first; }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        // The cast holds because the factories registered here under this identifier make
        // SizedCell objects. The cell may come back from another row, so the fields that depend on
        // the row are all written again below.
        auto* cell = static_cast<SizedCell*>(table.dequeueReusableCell(QStringLiteral("sized")));
        cell->height = rows[size_t(path.row)].second;
        cell->narrowExtra = narrowExtra;
        cell->rowId = rows[size_t(path.row)].first;
        return cell;
    }
    void didSelectRow(TableView&, IndexPath path) override { selected = path.row; }

    // Heights step by 7 and wrap at 40, so neighbours differ: with the default first height r0 is
    // 30, r1 is 37, r5 is 65 and r6 is back at 32. They range from 30 to 69 and repeat after 40
    // rows, so 200 rows come to 9900 pixels.
    void fill(int count, const QString& prefix, int firstHeight = 30) {
        for (int i = 0; i < count; ++i)
            rows.emplace_back(prefix + QString::number(i), firstHeight + (i * 7) % 40);
    }
};

struct TableFixture : ::testing::Test {
    void SetUp() override {
        source.fill(200, QStringLiteral("r"));
        // The factory counts the cells it makes, which separates a new cell from a recycled one.
        // It is registered before the data source is set, since cellForRow dequeues by this
        // identifier.
        table.registerCell(QStringLiteral("sized"), [this] {
            ++source.cellsMade;
            return new SizedCell;
        });
        // Close to the real average of 49.5 but rarely equal to a row's own height, so a row still
        // at its estimate can be told from a measured one.
        table.setEstimatedRowHeight(50);
        table.setDelegate(&source);
        table.setDataSource(&source);
        table.resize(320, 400);
        table.show();
        QCoreApplication::processEvents();
    }
    // The band's rows are prepared, however few a turn a loaded machine fits in the frame budget.
    bool idleWorkSettles() {
        return waitFor([this] { return !table.hasIdleWork(); });
    }
    // Null both when no row has this id and when the row exists but has no cell at the moment, for
    // instance because it is far from the viewport.
    SizedCell* cellOf(const QString& id) {
        const auto path = table.indexPathForIdentifier(id);
        return path ? static_cast<SizedCell*>(table.cellForRow(*path)) : nullptr;
    }
    // Declared before the table and therefore destroyed after it, so the table's pointers to its
    // data source and delegate outlive the table itself.
    RowsSource source;
    TableView table;
};

} // namespace

TEST_F(TableFixture, OnlyVisibleRowsHaveCellsAndCellsAreRecycled) {
    // With no band beyond the viewport, new cells can only come from rows scrolled into sight,
    // which keeps the counts below tight.
    table.setPrefetchDistance(0);
    table.scrollToTop();
    const int visible = int(table.visibleCells().size());
    const int madeBefore = source.cellsMade;
    ASSERT_LE(madeBefore, 3 * visible) << "the first screen and its prefetch band";
    EXPECT_GT(visible, 5);
    EXPECT_LT(visible, 20);
    for (TableViewCell* cell : table.visibleCells())
        EXPECT_EQ(static_cast<SizedCell*>(cell)->rowId, table.identifierForRow(*table.indexPathForCell(cell)));
    // Forty steps of 97 pixels travel 3880 pixels, past dozens of rows, yet at most three more
    // cells may be made. The id check afterwards shows that the recycled cells were configured for
    // their new rows.
    for (int step = 0; step < 40; ++step)
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->value() + 97);
    QCoreApplication::processEvents();
    EXPECT_LE(source.cellsMade - madeBefore, 3) << "scrolling must reuse cells, not make new ones";
    for (TableViewCell* cell : table.visibleCells())
        EXPECT_EQ(static_cast<SizedCell*>(cell)->rowId, table.identifierForRow(*table.indexPathForCell(cell)));
}

TEST_F(TableFixture, IdleTimePreparesTheRowsJustBeyondTheViewport) {
    table.setPrefetchDistance(150);
    // Row 20 sits exactly at the top edge, so row 19 is wholly out of sight and can have a cell
    // only through idle preparation.
    table.scrollToRow({0, 20}, 0);
    const auto shown = table.indexPathsForVisibleRows();
    ASSERT_FALSE(shown.isEmpty());
    const int below = shown.last().row + 1;
    ASSERT_TRUE(idleWorkSettles());
    ASSERT_NE(table.cellForRow({0, below}), nullptr) << "the next row is configured before it shows";
    EXPECT_NE(table.cellForRow({0, 19}), nullptr) << "and the row above";
    EXPECT_EQ(table.indexPathsForVisibleRows(), shown) << "prepared rows do not count as visible";
    const int measured = table.measureCount();
    // A move of 60 pixels stays within the 150 prepared in idle time, so the rows coming into
    // sight already have their heights and the measure count must stand still.
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->value() + 60);
    EXPECT_EQ(table.measureCount(), measured) << "rows scrolled into were measured in idle time";
    EXPECT_EQ(table.cellForRow({0, below})->geometry(), table.rectForRow({0, below}));
    // A sample of rows across the list. The bound is half the viewport (200) plus the band (150)
    // plus 80 for a row that straddles the band's edge, measured from the viewport's middle to the
    // row's centre.
    for (int i = 0; i < 200; i += 9) {
        if (table.cellForRow({0, i})) {
            EXPECT_LE(std::abs(table.rectForRow({0, i}).center().y() - 200), 200 + 150 + 80) << "no cells far away";
        }
    }
}

// The rows beyond the viewport are idle work: the turn that lays the shown rows out paints them
// before any of those is made, measured or painted into its cache.
TEST_F(TableFixture, ALayoutIsPaintedBeforeTheRowsBeyondTheViewportArePrepared) {
    // Paint events reach a window only once it is exposed; without this wait the paint count could
    // stay unchanged for reasons unrelated to the table.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.setPrefetchDistance(150);
    ASSERT_TRUE(idleWorkSettles()) << "the first screen's own prefetch is done";
    table.scrollToRow({0, 20}, 0);
    const auto shown = table.indexPathsForVisibleRows();
    ASSERT_FALSE(shown.isEmpty());
    const int below = shown.last().row + 1;
    auto* first = static_cast<SizedCell*>(table.cellForRow(shown.first()));
    ASSERT_NE(first, nullptr);
    // Both counters are read after the scroll has laid the rows out but before the event loop
    // runs, so what changes next belongs to that single turn.
    const int paints = first->paints;
    const int measured = table.measureCount();

    QCoreApplication::processEvents();
    EXPECT_GT(first->paints, paints) << "the turn paints the rows it laid out";
    EXPECT_EQ(table.cellForRow({0, below}), nullptr) << "and prepares none beyond them";
    EXPECT_EQ(table.measureCount(), measured);
    // Later turns must still do the postponed work. The macro keeps running the event loop until
    // the row has its cell or five seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(table.cellForRow({0, below}) != nullptr, 5000);
}

TEST_F(TableFixture, RowsTakeTheirMeasuredHeightsAndAreFoundByPosition) {
    const QRect first = table.rectForRow({0, 0});
    const QRect second = table.rectForRow({0, 1});
    EXPECT_EQ(first.height(), source.rows[0].second);
    // QRect::bottom() is the last pixel inside the rectangle, so the next row starts one below it:
    // row 0 covers 0 to 29 and row 1 starts at 30.
    EXPECT_EQ(second.top(), first.bottom() + 1);
    EXPECT_EQ(table.indexPathAt(QPoint(10, second.top() + 2)), (IndexPath{0, 1}));
    EXPECT_EQ(cellOf(QStringLiteral("r1"))->geometry(), second);
}

TEST_F(TableFixture, HeightsAreCachedPerRowAndWidth) {
    ASSERT_TRUE(idleWorkSettles()) << "the first screen's band is measured at 320";
    // The first trip to the end and back measures the rows met there. The second trip repeats it
    // with the count noted, so any increase would mean a height was measured twice.
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    table.scrollToTop();
    const int measured = table.measureCount();
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    table.scrollToTop();
    EXPECT_EQ(table.measureCount(), measured) << "rows measured once at a width are not measured again";
    table.resize(400, 400);
    ASSERT_TRUE(idleWorkSettles());
    EXPECT_GT(table.measureCount(), measured) << "a new width measures the visible rows again";
    const int atNewWidth = table.measureCount();
    // Going back to 320 must find the heights stored for that width, which shows that measuring at
    // 400 did not replace them.
    table.resize(320, 400);
    ASSERT_TRUE(idleWorkSettles());
    EXPECT_EQ(table.measureCount(), atNewWidth) << "the old width's heights come from the cache";
}

namespace {

// Gives even rows a height of their own; odd rows size themselves.
class EvenRowsFixed : public TableViewDelegate {
public:
    // A negative height leaves the row to its cell's own measuring, while 25 is taken as it is.
    int heightForRow(const TableView&, IndexPath path) const override { return path.row % 2 == 0 ? 25 : -1; }
};

} // namespace

TEST_F(TableFixture, AtEachWidthRowsStartFromTheirFixedCachedOrEstimatedHeight) {
    EvenRowsFixed fixed;
    table.setDelegate(&fixed);
    table.reloadData(); // the first screen was measured at 320
    table.resize(400, 400);
    QCoreApplication::processEvents();
    // Heights measured on the first jump change the content height and with it the scroll bar's
    // maximum, so a second jump is needed to arrive at the real end.
    for (int i = 0; i < 2; ++i) // rows measured on the way
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    table.resize(320, 400);
    QCoreApplication::processEvents();

    EXPECT_EQ(table.rectForRow({0, 0}).height(), 25) << "fixed at every width";
    EXPECT_EQ(table.rectForRow({0, 198}).height(), 25);
    EXPECT_EQ(table.rectForRow({0, 1}).height(), source.rows[1].second) << "measured at 320 before";
    EXPECT_EQ(table.rectForRow({0, 199}).height(), source.rows[199].second) << "measured on showing";
    // Row 101 would measure 57 (30 + 707 % 40), so finding 50 shows that its height is still the
    // estimate. An odd row is used because even ones are fixed at 25.
    EXPECT_EQ(table.rectForRow({0, 101}).height(), 50) << "never shown: the estimate";
    // The local delegate ends with this function while the table lives on in the fixture, so the
    // table must let go of it here.
    table.setDelegate(&source);
}

TEST_F(TableFixture, InsertingFiftyRowsAboveKeepsTheAnchorRowInPlace) {
    table.scrollToRow({0, 60}, 0);
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->value() + 13); // part of row 60 above the top
    const QString anchorId = table.anchor().rowId;
    // Row 60 is 50 pixels high, so after scrolling by 13 it still shows 37 pixels and remains the
    // row the reader is held to.
    ASSERT_FALSE(anchorId.isEmpty());
    const int before = cellOf(anchorId)->geometry().top();
    // The row after the anchor is followed too, which catches a layout that pins the anchor but
    // shifts what lies below it.
    const int secondBefore =
        cellOf(source.rows[size_t(table.indexPathForIdentifier(anchorId)->row + 1)].first)->geometry().top();

    std::vector<std::pair<QString, int>> fresh;
    QList<IndexPath> inserted;
    for (int i = 0; i < 50; ++i) {
        // Heights of 20 to 69 add 2225 pixels above the reader, where an estimate of 50 per row
        // would give 2500. The anchor must stay put whichever of them the table uses.
        fresh.emplace_back(QStringLiteral("new") + QString::number(i), 20 + i % 60);
        inserted.append({0, i});
    }
    source.rows.insert(source.rows.begin(), fresh.begin(), fresh.end());
    table.insertRows(inserted);

    EXPECT_EQ(table.anchor().rowId, anchorId);
    ASSERT_NE(cellOf(anchorId), nullptr);
    EXPECT_EQ(cellOf(anchorId)->geometry().top(), before);
    const int nextRow = table.indexPathForIdentifier(anchorId)->row + 1;
    EXPECT_EQ(cellOf(source.rows[size_t(nextRow)].first)->geometry().top(), secondBefore);
    // Row 60 with fifty rows inserted before it becomes row 110.
    EXPECT_EQ(table.indexPathForIdentifier(anchorId)->row, 110);
}

TEST_F(TableFixture, BatchOfDeleteReloadAndMoveKeepsTheReaderRow) {
    table.scrollToRow({0, 100}, 0);
    const QString anchorId = source.rows[100].first;
    const int before = cellOf(anchorId)->geometry().top();

    // Delete rows 10..19 and the anchor's neighbour 101, reload row 100 with a new height, move 5 to 0.
    TableViewUpdates updates;
    // Deletions and reloads use the row numbers from before the batch: row 100 is reloaded under
    // that number although it ends up at 90.
    for (int i = 10; i < 20; ++i)
        updates.deletions.append({0, i});
    updates.deletions.append({0, 101});
    updates.reloads.append({0, 100});
    source.rows[100].second = 90;
    // Erased from the highest index down, so that removing row 101 leaves the positions 10 to 19
    // valid. The height of row 100 is set even earlier, while it is still at index 100.
    source.rows.erase(source.rows.begin() + 101);
    source.rows.erase(source.rows.begin() + 10, source.rows.begin() + 20);
    auto moved = source.rows[5];
    source.rows.erase(source.rows.begin() + 5);
    source.rows.insert(source.rows.begin(), moved);
    // Row 5 lies above all the deletions, so its number is the same before and after them.
    updates.moves.append({{0, 5}, {0, 0}});
    table.performBatchUpdates(updates);

    ASSERT_NE(cellOf(anchorId), nullptr);
    EXPECT_EQ(cellOf(anchorId)->geometry().top(), before);
    EXPECT_EQ(cellOf(anchorId)->geometry().height(), 90);
    EXPECT_EQ(table.identifierForRow({0, 0}), QStringLiteral("r5"));
    EXPECT_FALSE(table.indexPathForIdentifier(QStringLiteral("r101")));
}

TEST_F(TableFixture, DeletingTheAnchorRowHoldsOnToTheNextRow) {
    table.scrollToRow({0, 40}, 0);
    // The deleted row's top is what the next row must inherit: r41 moves up to exactly where r40
    // began.
    const int before = cellOf(QStringLiteral("r40"))->geometry().top();
    source.rows.erase(source.rows.begin() + 40);
    table.deleteRows({{0, 40}});
    EXPECT_EQ(table.anchor().rowId, QStringLiteral("r41"));
    EXPECT_EQ(cellOf(QStringLiteral("r41"))->geometry().top(), before);
}

TEST_F(TableFixture, ScrollToRowWithOffsetAndCountMismatchReloads) {
    table.scrollToRow({0, 30}, 25);
    // A positive offset leaves space above the row: its top lies 25 pixels below the viewport's
    // top edge.
    EXPECT_EQ(table.rectForRow({0, 30}).top(), 25);

    source.rows.erase(source.rows.begin(), source.rows.begin() + 3);
    table.insertRows({{0, 0}}); // says one row came, but three went: applied as a reload
    // Taking the announced insertion at its word would give 201 rows, while the source holds 197.
    // The table has to end with the source's count.
    EXPECT_EQ(table.totalRowCount(), 197);
    for (TableViewCell* cell : table.visibleCells())
        EXPECT_EQ(static_cast<SizedCell*>(cell)->rowId, table.identifierForRow(*table.indexPathForCell(cell)));
}

namespace {

// A data source told of a change while the table asks it for a cell (a store's notification delivered
// inside cellForRow) reloads the table from inside that call.
class ReloadingSource : public RowsSource {
public:
    std::optional<int> keepOnNextAsk; // the rows the next ask leaves, reloading the table
    // Counts requests for a row that was already gone when the call began. A row that disappears
    // during the call itself is not counted.
    int askedPastCount = 0;

    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        if (path.row >= int(rows.size()))
            ++askedPastCount;
        if (keepOnNextAsk) {
            // The exchange empties the request before the reload, so a cellForRow call that
            // follows from it does not shrink the rows a second time. Resizing keeps the first
            // rows, so a value of 3 leaves r0, r1 and r2.
            rows.resize(size_t(*std::exchange(keepOnNextAsk, std::nullopt)));
            table.reloadData();
        }
        if (path.row >= int(rows.size()))
            return table.dequeueReusableCell(QStringLiteral("sized")); // a row gone shows nothing
        return RowsSource::cellForRow(table, path);
    }
};

} // namespace

// Each case shrinks the rows in the middle of a layout, one started by a reload and one by a
// scroll, and then compares the cells on screen with the rows that remain.
TEST(TableViewReentry, AReloadFromInsideCellForRowWaitsForTheLayoutAndNoRowPastTheNewCountIsAsked) {
    struct Case {
        const char* name;
        int kept;
        std::function<void(TableView&)> layOut;
    };
    const Case cases[] = {
        {"every row gone while the table reloads (an Edit button)", 0, [](TableView& table) { table.reloadData(); }},
        {"rows gone while the table scrolls to new ones", 3,
         [](TableView& table) { table.verticalScrollBar()->setValue(table.verticalScrollBar()->value() + 600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Source before table again, so that the table is destroyed first.
        ReloadingSource source;
        source.fill(200, QStringLiteral("r"));
        TableView table;
        table.registerCell(QStringLiteral("sized"), [] { return new SizedCell; });
        table.setEstimatedRowHeight(50);
        table.setDataSource(&source);
        table.resize(320, 400);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        // Armed only after the window is exposed, so the first screen is filled normally and the
        // shrinking happens in the layout under test.
        source.keepOnNextAsk = c.kept;
        c.layOut(table);
        // The inner reload is carried out after the running layout, so the new count may take some
        // turns of the event loop to appear.
        EXPECT_TRUE(waitFor([&] { return table.totalRowCount() == c.kept; }));
        EXPECT_EQ(source.askedPastCount, 0);
        // The cells shown are those of the rows there are.
        int shown = 0;
        // The search also finds hidden cells that are children of the viewport, such as those kept
        // for reuse; only visible ones must belong to a row.
        for (const SizedCell* cell : table.viewport()->findChildren<SizedCell*>()) {
            if (!cell->isVisible())
                continue;
            ++shown;
            const auto path = table.indexPathForCell(cell);
            ASSERT_TRUE(path.has_value()) << cell->rowId.toStdString() << " is shown for no row";
            EXPECT_EQ(cell->rowId, table.identifierForRow(*path));
        }
        // Three rows need 30 + 37 + 44 = 111 pixels and fit in the 400 available, so all the rows
        // kept are expected on screen.
        EXPECT_EQ(shown, c.kept);
    }
}

TEST_F(TableFixture, AScrollToARowNeverMeasuredPutsItsTopWhereAskedThoughItLiesDeeperThanItsEstimate) {
    // A restored place: the row's top lies further above the viewport than its estimated height, so
    // only measuring it tells where the viewport's top falls.
    source.rows[120].second = 300;
    // At the estimate of 50 the row would end 150 pixels above the viewport and not be shown at
    // all. At its real 300 pixels it still fills the top 100.
    table.scrollToRow({0, 120}, -200);
    EXPECT_EQ(table.rectForRow({0, 120}).height(), 300);
    EXPECT_EQ(table.rectForRow({0, 120}).top(), -200);
    EXPECT_EQ(table.indexPathsForVisibleRows().first(), (IndexPath{0, 120}));
    // Measuring the rows around it in idle time moves nothing.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(table.rectForRow({0, 120}).top(), -200);
    ASSERT_NE(cellOf(QStringLiteral("r120")), nullptr);
    EXPECT_EQ(cellOf(QStringLiteral("r120"))->geometry().top(), -200);
    // The anchor stores how much of the row is cut off as a positive number, so a top of -200
    // reads as 200.
    EXPECT_EQ(table.anchor(), (TableViewAnchor{QStringLiteral("r120"), 200}));
}

TEST_F(TableFixture, ANewWidthKeepsTheTopOfTheReadersRowCutAtTheTopEdge) {
    // Narrower, every row is taller: the reader's row is measured again at the new width (a resize,
    // the scroll bar appearing) and must not move.
    source.narrowExtra = 40;
    // Row 60 gets its cell after narrowExtra was set, so that cell carries the extra 40. It has no
    // effect yet, because the table is still wide enough.
    table.scrollToRow({0, 60}, 0);
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->value() + 13);
    ASSERT_EQ(table.anchor(), (TableViewAnchor{source.rows[60].first, 13}));
    const int height = table.rectForRow({0, 60}).height();
    ASSERT_EQ(table.rectForRow({0, 60}).top(), -13);

    // This crosses the 300 pixel limit: row 60 grows from 50 to 90. The growth must go downwards,
    // leaving the 13 pixels cut off at the top as they were.
    table.resize(280, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(table.rectForRow({0, 60}).height(), height + 40);
    EXPECT_EQ(table.rectForRow({0, 60}).top(), -13);
    ASSERT_NE(cellOf(source.rows[60].first), nullptr);
    EXPECT_EQ(cellOf(source.rows[60].first)->geometry().top(), -13);
    EXPECT_EQ(table.anchor(), (TableViewAnchor{source.rows[60].first, 13}));
}

TEST_F(TableFixture, ClickSelectsHoverMarksAndHeaderFooterSurroundTheRows) {
    const QRect row2 = table.rectForRow({0, 2});
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(source.selected, 2);
    EXPECT_EQ(table.selectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table.cellForRow({0, 2})->isSelected());

    QEvent enter(QEvent::Enter);
    // The event goes straight to the cell, so the hover state does not depend on where the real
    // pointer is.
    QCoreApplication::sendEvent(table.cellForRow({0, 3}), &enter);
    EXPECT_EQ(table.hoveredRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(table.cellForRow({0, 3})->isHovered());

    auto* header = new QLabel(QStringLiteral("header"));
    header->setFixedHeight(60);
    table.setHeaderView(header);
    table.scrollToTop();
    EXPECT_EQ(header->geometry().top(), 0);
    EXPECT_EQ(table.rectForRow({0, 0}).top(), 60);

    auto* footer = new QLabel(QStringLiteral("footer"));
    footer->setFixedHeight(40);
    table.setFooterView(footer);
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum()); // rows measured on the way
    EXPECT_EQ(footer->geometry().bottom() + 1, table.viewport()->height());
    EXPECT_EQ(table.rectForRow({0, 199}).bottom() + 1, footer->geometry().top());

    // Views that grow after they were set: the rows make room at the next layout.
    for (QLabel* view : {header, footer}) {
        // setFixedHeight had set both the minimum and the maximum. Both are released so that the
        // label's size hint decides its height.
        view->setMinimumHeight(0);
        view->setMaximumHeight(QWIDGETSIZE_MAX);
        view->setText(QStringLiteral("a view\nof\nfive\nlines\nnow"));
    }
    // Unless five lines need more than the old 60 pixels, the checks below would not show any
    // growth.
    ASSERT_GT(header->sizeHint().height(), 60);
    QCoreApplication::processEvents();
    table.scrollToTop();
    EXPECT_EQ(table.rectForRow({0, 0}).top(), header->sizeHint().height());
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    EXPECT_EQ(footer->geometry().height(), footer->sizeHint().height());
    EXPECT_EQ(footer->geometry().bottom() + 1, table.viewport()->height());
}

namespace {

class PrefetchRecorder : public TableViewDataSourcePrefetching {
public:
    void prefetchRows(TableView& table, const QList<IndexPath>& paths) override {
        for (const IndexPath& path : paths)
            asked.append(table.identifierForRow(path));
    }
    QStringList asked;
};

} // namespace

TEST_F(TableFixture, PrefetchDataSourceIsAskedOnceForRowsInsertedOrNearTheViewport) {
    PrefetchRecorder recorder;
    table.setPrefetchDataSource(&recorder);
    table.scrollToRow({0, 100}, 0);
    ASSERT_FALSE(recorder.asked.isEmpty());
    EXPECT_FALSE(recorder.asked.contains(QStringLiteral("r0"))) << "far rows are not asked for";
    // A nearby row may have been given its cell already and then needs no request, so either
    // outcome is accepted.
    for (const QString& id : {QStringLiteral("r101"), QStringLiteral("r110")})
        EXPECT_TRUE(recorder.asked.contains(id) || table.cellForRow(*table.indexPathForIdentifier(id)))
            << id.toStdString();
    const QStringList before = recorder.asked;
    EXPECT_EQ(QSet<QString>(before.begin(), before.end()).size(), before.size()) << "each row once";

    recorder.asked.clear();
    source.rows.insert(source.rows.begin(), {{QStringLiteral("new0"), 40}, {QStringLiteral("new1"), 40}});
    table.insertRows({{0, 0}, {0, 1}});
    // The new rows are asked for although they lie far above the viewport, which is near row 100:
    // being inserted is reason enough.
    EXPECT_TRUE(recorder.asked.contains(QStringLiteral("new0")));
    EXPECT_TRUE(recorder.asked.contains(QStringLiteral("new1")));
    EXPECT_EQ(recorder.asked.count(QStringLiteral("new0")), 1);

    recorder.asked.clear();
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->value() + 30);
    for (const QString& id : std::as_const(recorder.asked))
        EXPECT_FALSE(before.contains(id)) << "asked again: " << id.toStdString();
    // The recorder is local to this test, so the table must drop its pointer before the recorder
    // is destroyed.
    table.setPrefetchDataSource(nullptr);
}

TEST_F(TableFixture, ScrollBarThumbFollowsTheRowsAndDraggingOrPagingScrolls) {
    QScrollBar* bar = table.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Asks the style where it would draw the thumb. The option is filled by hand from the bar's
    // public values because QScrollBar's own initStyleOption is protected.
    auto thumb = [bar] {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    };
    // Top, middle and bottom: the thumb spans the bar's length in proportion, arrow buttons take none.
    for (const int value : {0, bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(value);
        const QRect rect = thumb();
        // The thumb's top can move over the bar's length less the thumb's own, so at half the
        // maximum it should be at half of this travel, give or take a pixel of rounding. The
        // product is computed in 64 bits, since travel times value can grow large.
        const int travel = bar->height() - rect.height();
        EXPECT_NEAR(rect.top(), travel * qint64(value) / bar->maximum(), 1) << value;
        EXPECT_GE(rect.height(), 32) << "a long list keeps a thumb that can be grabbed";
    }
    bar->setValue(0);
    QCoreApplication::processEvents();

    // Dragging the thumb a quarter of the way down scrolls the rows a quarter of the way.
    const QPoint grab = thumb().center();
    const int travel = bar->height() - thumb().height();
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    // No button changes in this event but the left one is reported as held, which is what makes
    // the bar treat the move as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(0, travel / 4)),
                     bar->mapToGlobal(QPointF(grab + QPoint(0, travel / 4))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grab + QPoint(0, travel / 4));
    // The tolerance is two percent of the range, because whole pixels of thumb travel stand for
    // many pixels of content.
    EXPECT_NEAR(bar->value(), bar->maximum() / 4, bar->maximum() / 50);
    const QString firstShown = table.identifierForRow(*table.indexPathAt(QPoint(10, 1)));
    EXPECT_NE(firstShown, QStringLiteral("r0")) << "the rows followed the bar";

    // A click on the track below the thumb pages down by one screen.
    const int before = bar->value();
    // Two pixels above the bar's end is well below a thumb standing about a quarter of the way
    // down, so the click lands on the track.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 2));
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), before + bar->pageStep()));
}
