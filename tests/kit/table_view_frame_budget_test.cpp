#include "kit/TableView.h"
#include "kit/TableViewCell.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// A row whose measuring costs the main thread a known time, as a row of laid-out text does.
class CostlyCell : public TableViewCell {
public:
    CostlyCell() : TableViewCell(QStringLiteral("costly")) {}
    int preferredHeight(int) const override {
        QElapsedTimer spent;
        spent.start();
        while (spent.nsecsElapsed() < costNs) {}
        return height;
    }
    // Its preparation for display is `parts` costly parts, done once a configuration.
    bool prepareNextPartForDisplay() override {
        if (TableViewCell::prepareNextPartForDisplay())
            return true;
        if (prepared)
            return false;
        spin(displayCostNs);
        ++*partsDone;
        if (++partsPrepared < parts)
            return true;
        ++*displays;
        prepared = true;
        return true;
    }
    static void spin(qint64 ns) {
        QElapsedTimer spent;
        spent.start();
        while (spent.nsecsElapsed() < ns) {}
    }
    int height = 0;
    qint64 costNs = 0;
    qint64 displayCostNs = 0;
    int* displays = nullptr;
    int* partsDone = nullptr;
    int parts = 1;
    int partsPrepared = 0;
    bool prepared = false;
};

class CostlyRows : public TableViewDataSource {
public:
    std::vector<std::pair<QString, int>> rows; // id, height
    qint64 costNs = 0;
    qint64 displayCostNs = 0;
    int cellsMade = 0;
    int displays = 0;
    int parts = 1;
    int partsDone = 0;
    bool opaque = false;

    int numberOfRows(const TableView&, int) const override { return int(rows.size()); }
    QString identifierForRow(const TableView&, IndexPath path) const override { return rows[size_t(path.row)].first; }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        auto* cell = static_cast<CostlyCell*>(table.dequeueReusableCell(QStringLiteral("costly")));
        cell->height = rows[size_t(path.row)].second;
        cell->costNs = costNs;
        cell->displayCostNs = displayCostNs;
        cell->displays = &displays;
        cell->prepared = false;
        cell->parts = parts;
        cell->partsPrepared = 0;
        cell->partsDone = &partsDone;
        if (opaque)
            cell->setBackgroundColor(Qt::white);
        return cell;
    }
};

struct FrameBudgetFixture : ::testing::Test {
    void SetUp() override {
        table.registerCell(QStringLiteral("costly"), [this] {
            ++source.cellsMade;
            return new CostlyCell;
        });
        table.setEstimatedRowHeight(50);
        table.resize(320, 400);
    }
    void fill(int count, const QString& prefix, int height) {
        for (int i = 0; i < count; ++i)
            source.rows.emplace_back(prefix + QString::number(i), height);
    }
    // The rows shown, with a band of 400 px prepared beyond the viewport.
    void showWithBand() {
        table.setPrefetchDistance(400);
        table.setDataSource(&source);
        table.show();
    }
    // One frame: the viewport painted, then what the turn has queued.
    void frame() {
        table.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // Frames until `rows` more rows are measured, none preparing more than `mostPerFrame`; how many.
    int framesToPrepare(int rows, int mostPerFrame) {
        const int shown = table.measureCount();
        int frames = 0;
        for (; frames < 100 && table.measureCount() - shown < rows; ++frames) {
            const int before = table.measureCount();
            frame();
            EXPECT_LE(table.measureCount() - before, mostPerFrame) << "frame " << frames;
        }
        EXPECT_GE(table.measureCount() - shown, rows) << "the rows below the viewport were prepared in the end";
        return frames;
    }
    CostlyRows source;
    TableView table;
};

// Above a third of the budget, so no more than two such rows fit in a frame, whatever the load.
constexpr qint64 kRowCostNs = TableView::kFrameRowBudgetNs * 2 / 5;

} // namespace

TEST_F(FrameBudgetFixture, RowsPreparedAheadShareEachFramesBudgetWithTheRowsTheLayoutMade) {
    fill(100, QStringLiteral("r"), 60);
    source.costNs = kRowCostNs;
    showWithBand();
    const int shown = table.measureCount();
    ASSERT_GT(shown, 3) << "the first screen is measured as it shows";
    QCoreApplication::processEvents();
    EXPECT_EQ(table.measureCount(), shown) << "the first screen spent this frame's budget: the band waits for a paint";

    // Each frame after that prepares what fits in its budget, the band's rows over several frames.
    // (Two such rows fit; a third only when a frame outlasts a frame's time, as on a loaded machine.)
    const int frames = framesToPrepare(400 / 60, 3);
    EXPECT_GE(frames, 2) << "the band is prepared a few rows a frame";
    for (int i = 0; i < 5; ++i)
        frame();
    const int measured = table.measureCount();
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->value() + 300);
    EXPECT_EQ(table.measureCount(), measured) << "the rows scrolled into were ready";
}

TEST_F(FrameBudgetFixture, ARowMeasuredAheadWhosePreparationDoesNotFitIsPreparedInALaterFrame) {
    fill(100, QStringLiteral("r"), 60);
    source.costNs = kRowCostNs;
    source.displayCostNs = TableView::kFrameRowBudgetNs * 3 / 5;
    showWithBand();
    QCoreApplication::processEvents(); // the window shown
    const int shown = table.measureCount();
    bool sawWaiting = false;
    for (int frames = 0; frames < 40; ++frames) {
        const int measuredBefore = table.measureCount();
        const int displaysBefore = source.displays;
        frame();
        const int steps = (table.measureCount() - measuredBefore) + (source.displays - displaysBefore);
        ASSERT_LE(steps, 3) << "frame " << frames;
        // A row made and measured ahead waits at its place, hidden or shown, until its turn to be
        // prepared.
        for (int row = 0; row < 100; ++row) {
            const auto* cell = static_cast<const CostlyCell*>(table.cellForRow({0, row}));
            if (cell && !table.rectForRow({0, row}).intersects(table.viewport()->rect()) &&
                (!cell->isVisible() || !cell->prepared)) {
                sawWaiting = true;
                EXPECT_EQ(cell->geometry(), table.rectForRow({0, row}));
            }
        }
    }
    EXPECT_TRUE(sawWaiting);
    EXPECT_EQ(source.displays, table.measureCount() - shown) << "every row measured ahead was prepared in the end";
}

// A rich row's preparation is several parts (its texts laid out and painted): they are spread over
// frames a part at a step, so no frame takes a whole row's, and every row is prepared in the end.
TEST_F(FrameBudgetFixture, ARowsPartsArePreparedAcrossFramesWithinEachFramesBudget) {
    fill(100, QStringLiteral("r"), 60);
    source.parts = 4;
    source.displayCostNs = kRowCostNs; // a row's parts cost 1.6 budgets together
    showWithBand();
    QCoreApplication::processEvents(); // the window shown
    const int shown = table.measureCount();
    bool sawPartlyPrepared = false;
    // Frames until the band is done, however few parts a loaded machine fits in each.
    for (int frames = 0; frames < 1000 && (frames < 5 || table.hasIdleWork()); ++frames) {
        const int partsBefore = source.partsDone;
        frame();
        ASSERT_LE(source.partsDone - partsBefore, 3) << "frame " << frames;
        for (int row = 0; row < 100; ++row)
            if (const auto* cell = static_cast<const CostlyCell*>(table.cellForRow({0, row})))
                sawPartlyPrepared |= cell->partsPrepared > 0 && !cell->prepared;
    }
    EXPECT_TRUE(sawPartlyPrepared) << "a row waited between its parts";
    // Every row begun was finished. (A row measured ahead can leave the band as the rows above it
    // take their heights, and is recycled, prepared or not; the first screen's rows are painted,
    // not prepared.)
    int ahead = 0;
    for (int row = 0; row < 100; ++row) {
        const auto* cell = static_cast<const CostlyCell*>(table.cellForRow({0, row}));
        if (cell && cell->partsPrepared > 0) {
            ++ahead;
            EXPECT_TRUE(cell->prepared) << "row " << row << " was prepared in the end";
        }
    }
    EXPECT_GT(ahead, 2);
    EXPECT_GT(table.measureCount(), shown);
}

TEST_F(FrameBudgetFixture, RowsInsertedAboveAndMeasuredInLaterFramesLeaveTheReadersRowInPlace) {
    fill(200, QStringLiteral("r"), 60);
    showWithBand();
    table.scrollToRow({0, 100}, 0);
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->value() + 17); // cut by the top edge
    for (int i = 0; i < 10; ++i)
        frame();
    const TableViewAnchor reader = table.anchor();
    const QRect readerRect = table.rectForRow(*table.indexPathForIdentifier(reader.rowId));

    // Twenty rows above the reader, taller than their estimate, measured only in the frames after.
    std::vector<std::pair<QString, int>> fresh;
    QList<IndexPath> inserted;
    for (int i = 0; i < 20; ++i) {
        fresh.emplace_back(QStringLiteral("new") + QString::number(i), 90 + i);
        inserted.append({0, 100 + i});
    }
    source.rows.insert(source.rows.begin() + 100, fresh.begin(), fresh.end());
    source.costNs = kRowCostNs;
    const int before = table.measureCount();
    table.insertRows(inserted);
    EXPECT_EQ(table.measureCount(), before) << "rows inserted out of sight are not measured in the insertion";
    EXPECT_EQ(table.anchor(), reader);

    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_GT(table.measureCount(), before) << "the new rows near the viewport were measured later";
    const auto path = table.indexPathForIdentifier(reader.rowId);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->row, 120);
    EXPECT_EQ(table.anchor(), reader);
    EXPECT_EQ(table.rectForRow(*path), readerRect) << "the reader's row did not move";
    EXPECT_EQ(table.cellForRow(*path)->geometry(), readerRect);
}

TEST_F(FrameBudgetFixture, CellsPreparedWhileTheRowsAreAwaitedAreTheOnesTheRowsTake) {
    table.setDataSource(&source);
    table.show();
    table.prepareReusableCells(QStringLiteral("costly"), 5);
    table.prepareReusableCells(QStringLiteral("never registered"), 5);
    QTRY_COMPARE(table.reusePoolSize(), 5);
    EXPECT_EQ(source.cellsMade, 5);

    fill(3, QStringLiteral("r"), 100);
    table.reloadData();
    EXPECT_EQ(table.visibleCells().size(), 3);
    EXPECT_EQ(source.cellsMade, 5) << "the rows took the cells made for them";
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(source.cellsMade, 5) << "no more are made once enough are there";
}

// A frame that repaints rows and not the viewport (opaque rows cover it, as the application's do)
// is a frame too: the rows that waited for it are prepared in the turn after it, not a frame's time
// later.
TEST_F(FrameBudgetFixture, AFrameThatPaintsOnlyRowsGivesThePreparationItsNextBudget) {
    fill(100, QStringLiteral("r"), 60);
    source.costNs = kRowCostNs;
    source.opaque = true;
    showWithBand();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    int viewportPaints = 0;
    struct Counter : QObject {
        int* paints;
        explicit Counter(int* p) : paints(p) {}
        bool eventFilter(QObject*, QEvent* event) override {
            *paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter(&viewportPaints);
    table.viewport()->installEventFilter(&counter);
    const int before = table.measureCount();
    table.visibleCells().front()->update();
    QCoreApplication::sendPostedEvents(table.window(), QEvent::UpdateRequest);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    table.viewport()->removeEventFilter(&counter);
    EXPECT_EQ(viewportPaints, 0) << "only the row was painted";
    EXPECT_GT(table.measureCount(), before) << "the band's rows went on after that frame";
}
