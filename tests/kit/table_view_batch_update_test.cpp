// A batch update asks the data source only about the rows it inserts; the rows that stay keep
// their identifiers, heights and place under the reader's eye.

#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/TableViewChangeSet.h"

#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace nuvra::kit;

namespace {

// Its height ignores the width and is whatever the source last set. The row id it was filled for
// stays with it, so a test can spot a cell still showing another row's content.
class SizedCell : public TableViewCell {
public:
    SizedCell() : TableViewCell(QStringLiteral("sized")) {}
    int preferredHeight(int) const override { return height; }
    int height = 0;
    QString rowId;
};

// Rows as a store result gives them: ids in order, each row's height from its content.
class CountingSource : public TableViewDataSource {
public:
    std::vector<int> rows; // row id; the height is 20 + id % 50, and what the row grew by
    // Keyed by row id rather than position, so growth stays with its row when others are inserted
    // or deleted.
    std::map<int, int> grown;
    // Counts the identifiers the table asks for, which is how a test tells a batch that reads only
    // its new rows from a full reload.
    mutable int identifiersRead = 0;

    int numberOfRows(const TableView&, int) const override { return int(rows.size()); }
    QString identifierForRow(const TableView&, IndexPath path) const override {
        ++identifiersRead;
        return QString::number(rows[size_t(path.row)]);
    }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        // The cast holds because the fixture registers this identifier with a factory that makes
        // only SizedCell. A reused cell still has its former row's values, so both fields are set
        // each time.
        auto* cell = static_cast<SizedCell*>(table.dequeueReusableCell(QStringLiteral("sized")));
        const int id = rows[size_t(path.row)];
        // Id 1005 gives 20 + 5 = 25, plus any growth. Looking with count first avoids adding an
        // entry for each row shown.
        cell->height = 20 + id % 50 + (grown.count(id) ? grown.at(id) : 0);
        cell->rowId = QString::number(rows[size_t(path.row)]);
        return cell;
    }
};

struct BatchFixture : ::testing::Test {
    void SetUp() override {
        // Row i gets id 1000 + i, which leaves the ids below 1000 free for rows the tests insert.
        for (int i = 0; i < 5000; ++i)
            source.rows.push_back(1000 + i);
        table.registerCell(QStringLiteral("sized"), [] { return new SizedCell; });
        // Real heights run from 20 to 69, so measuring a row usually changes its height from this
        // estimate, and a row wrongly put back to the estimate shows up as a shift.
        table.setEstimatedRowHeight(40);
        table.setDataSource(&source);
        table.resize(320, 400);
        table.show();
        // The reader is placed far from both ends, so batches can change rows above and below the
        // viewport.
        table.scrollToRow({0, 2000}, 7);
        QCoreApplication::processEvents();
    }
    // Checks each visible cell twice against the source: the content it was filled with and the
    // identifier the table keeps for its path. Either could go stale alone after a batch.
    void expectCellsMatchRows() {
        for (TableViewCell* cell : table.visibleCells()) {
            const auto path = table.indexPathForCell(cell);
            ASSERT_TRUE(path);
            EXPECT_EQ(static_cast<SizedCell*>(cell)->rowId, QString::number(source.rows[size_t(path->row)]));
            EXPECT_EQ(table.identifierForRow(*path), QString::number(source.rows[size_t(path->row)]));
        }
    }
    // Declared before the table, so that it is destroyed after the table that reads from it.
    CountingSource source;
    TableView table;
};

} // namespace

TEST_F(BatchFixture, AChangeSetReadsOnlyTheInsertedRowsAndKeepsTheReadersRow) {
    // Taken once and compared after each case. The cases build on one another, so the reader's
    // place has to hold through all the changes together.
    const TableViewAnchor anchor = table.anchor();
    ASSERT_FALSE(anchor.rowId.isEmpty());
    struct Case {
        const char* name;
        // Deletions number the rows before the batch, insertions the rows after it.
        QList<int> deletions, insertions, modifications;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a page on top",
         {},
         {0, 1, 2},
         {},
         [&] {
             source.rows.insert(source.rows.begin(), {1, 2, 3});
         }},
        {"rows deleted above and below",
         {0, 10, 4000},
         {},
         {},
         [&] {
             // Erased from the highest row down, so that no erasure shifts a row still to be
             // erased.
             source.rows.erase(source.rows.begin() + 4000);
             source.rows.erase(source.rows.begin() + 10);
             source.rows.erase(source.rows.begin());
         }},
        {"one row modified", {}, {}, {1999}, [] {}},
        {"deleted and inserted together",
         {5, 6},
         {0, 4990},
         {7},
         [&] {
             source.rows.erase(source.rows.begin() + 5, source.rows.begin() + 7);
             source.rows.insert(source.rows.begin(), 4);
             source.rows.insert(source.rows.begin() + 4990, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Reset after the source has changed and just before the batch, so only the batch's own
        // reads are counted.
        source.identifiersRead = 0;
        table.performBatchUpdates(tableUpdatesFromChangeSet(c.deletions, c.insertions, c.modifications));
        // For the cases that insert nothing this allows no read at all.
        EXPECT_LE(source.identifiersRead, c.insertions.size());
        EXPECT_EQ(table.totalRowCount(), int(source.rows.size()));
        // Compared before any events run: the place must already be kept when the batch returns,
        // not put right by a later layout.
        EXPECT_EQ(table.anchor(), anchor);
        QCoreApplication::processEvents();
        expectCellsMatchRows();
    }
    // A sample across the whole table, since the cell check reaches only the rows in view.
    for (int i = 0; i < int(source.rows.size()); i += 97)
        ASSERT_EQ(table.identifierForRow({0, i}), QString::number(source.rows[size_t(i)]));
}

TEST_F(BatchFixture, EveryRowIsFoundByItsIdentifierAfterChangesAtBothEndsAndInTheMiddle) {
    struct Case {
        const char* name;
        std::vector<int> deleteAt;                 // old rows, highest first
        std::vector<std::pair<int, int>> insertAt; // new row and its id, lowest first
    };
    const std::vector<Case> cases = {
        {"a page on top", {}, {{0, 1}, {1, 2}, {2, 3}}},
        {"the oldest rows trimmed", {4999, 4998, 4997}, {}},
        {"a page on top and the oldest trimmed", {4999, 4998}, {{0, 4}, {1, 5}}},
        {"a gap filled in the middle", {}, {{2500, 6}, {2501, 7}}},
        {"rows deleted in the middle and on top", {3000, 2999, 10, 0}, {}},
        {"a short run moved down by a row above the reader", {1500}, {{1510, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> deletions, insertions;
        // Highest first, each listed row still has its old number when it is erased. The
        // insertions below go lowest first for the same reason, so each lands at its final number.
        for (int row : c.deleteAt) {
            deletions.append(row);
            source.rows.erase(source.rows.begin() + row);
        }
        for (const auto& [row, id] : c.insertAt) {
            insertions.append(row);
            source.rows.insert(source.rows.begin() + row, id);
        }
        table.performBatchUpdates(tableUpdatesFromChangeSet(deletions, insertions, {}));
        ASSERT_EQ(table.totalRowCount(), int(source.rows.size()));
        // Every row is looked up, not a sample: ids are distinct here, so one wrong offset in any
        // moved run gives a wrong row. In the last case, deleting 1500 and inserting at 1510 moves
        // old rows 1501 to 1510 up by one and leaves those after them in place.
        for (int i = 0; i < int(source.rows.size()); ++i) {
            const auto path = table.indexPathForIdentifier(QString::number(source.rows[size_t(i)]));
            ASSERT_TRUE(path) << "row " << i;
            ASSERT_EQ(path->row, i);
        }
        QCoreApplication::processEvents();
        expectCellsMatchRows();
    }
}

TEST_F(BatchFixture, AnInsertedRowWhoseIdentifierIsTakenStaysItsOwnRow) {
    const TableViewAnchor anchor = table.anchor();
    // Id 3000 belongs to row 2000, which the insertion moves to 2001.
    source.rows.insert(source.rows.begin(), 3000); // the id of a row that stays
    table.insertRows({{0, 0}});
    EXPECT_EQ(table.totalRowCount(), 5001);
    // The new row asks for "3000" too but gets another identifier, while the row that had it first
    // keeps it. Otherwise the anchor and lookups by identifier could land on the wrong row.
    EXPECT_NE(table.identifierForRow({0, 0}), table.identifierForRow({0, 2001}));
    EXPECT_EQ(table.identifierForRow({0, 2001}), QStringLiteral("3000"));
    EXPECT_EQ(table.anchor(), anchor);
}

TEST_F(BatchFixture, ABatchThatDoesNotAddUpReloadsEverything) {
    source.rows.insert(source.rows.begin(), {1, 2});
    table.insertRows({{0, 0}}); // one row named, two inserted
    // 5000 rows and one named insertion would make 5001, but the source has 5002. The table takes
    // the source's count.
    EXPECT_EQ(table.totalRowCount(), 5002);
    QCoreApplication::processEvents();
    expectCellsMatchRows();
}

TEST_F(BatchFixture, AReloadedRowMovesOnlyTheRowsBelowItAndOnlyByWhatItsHeightChanged) {
    // Rows measured above the viewport, the rows in it, and rows never measured below.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    // The tops of rows 1900 to 2199, so row i is at position i - 1900 in the result.
    const auto tops = [&] {
        std::vector<int> result;
        for (int i = 1900; i < 2200; ++i)
            result.push_back(table.rectForRow({0, i}).top());
        return result;
    };
    struct Case {
        const char* name;
        int row;   // -1: two rows below the reader's row, in the viewport
        int grows; // pixels the row's new content adds
    };
    const std::vector<Case> cases = {
        {"a measured row above the viewport, same height", 1950, 0},
        {"a row in the viewport, same height", -1, 0},
        {"a row never measured, below the viewport", 2150, 0},
        {"a row in the viewport that grows", -1, 12},
    };
    // A copy, because the -1 is replaced by a real row, found from the anchor at the time the case
    // runs.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (c.row < 0)
            c.row = table.indexPathForIdentifier(table.anchor().rowId)->row + 2;
        // A row from 2000 to 2010 must have a cell on screen, or the case would not test a visible
        // row.
        ASSERT_TRUE(c.row < 2000 || c.row > 2010 || table.cellForRow({0, c.row}));
        const std::vector<int> before = tops();
        const TableViewAnchor anchor = table.anchor();
        // The content changes before the reload, as the reload is what makes the table ask for the
        // new height.
        source.grown[source.rows[size_t(c.row)]] += c.grows;
        table.reloadRows({{0, c.row}});
        QCoreApplication::processEvents();
        EXPECT_EQ(table.anchor(), anchor);
        const std::vector<int> after = tops();
        // Rows up to and including the reloaded one keep their tops, and those after it move by
        // the growth alone. Row 2150 has a real height of 20 but stands at the estimate of 40, so
        // measuring it during the reload would pull the rows below up by 20 and fail here.
        for (int i = 1900; i < 2200; ++i)
            ASSERT_EQ(after[size_t(i - 1900)], before[size_t(i - 1900)] + (i > c.row ? c.grows : 0)) << "row " << i;
    }
}
