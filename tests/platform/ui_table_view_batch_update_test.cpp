// A batch update asks the data source only about the rows it inserts; the rows that stay keep
// their identifiers, heights and place under the reader's eye.

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewChangeSet.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::platform;
using namespace nuvra::platform::ui;

namespace {

// A cell whose height and row id are plain fields, filled by the data source, so a test can tell
// which row a cell on screen was made for.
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
    std::vector<int> rows; // row id; the height is 20 + id % 50
    // Mutable because identifierForRow is const; it is how the tests see which rows the table
    // asked about.
    mutable int identifiersRead = 0;

    int numberOfRows(const TableView&, int) const override { return int(rows.size()); }
    QString identifierForRow(const TableView&, IndexPath path) const override {
        ++identifiersRead;
        return QString::number(rows[size_t(path.row)]);
    }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        // The cast holds because the fixture registers only SizedCell under this name. The cell
        // may have served another row before, so both fields are written every time.
        auto* cell = static_cast<SizedCell*>(table.dequeueReusableCell(QStringLiteral("sized")));
        cell->height = 20 + rows[size_t(path.row)] % 50;
        cell->rowId = QString::number(rows[size_t(path.row)]);
        return cell;
    }
};

struct BatchFixture : ::testing::Test {
    void SetUp() override {
        for (int i = 0; i < 5000; ++i)
            source.rows.push_back(1000 + i);
        table.registerCell(QStringLiteral("sized"), [] { return new SizedCell; });
        table.setEstimatedRowHeight(40);
        table.setDataSource(&source);
        table.resize(320, 400);
        table.show();
        // Row 2000 holds id 3000, with many rows above and below the view, so changes on either
        // side could move what the reader sees.
        table.scrollToRow({0, 2000}, 7);
        QCoreApplication::processEvents();
    }
    void expectCellsMatchRows() {
        // Compares the cell's own content and the table's stored identifier with the source, since
        // either could be stale after an update while the other is right.
        for (TableViewCell* cell : table.visibleCells()) {
            const auto path = table.indexPathForCell(cell);
            ASSERT_TRUE(path);
            EXPECT_EQ(static_cast<SizedCell*>(cell)->rowId, QString::number(source.rows[size_t(path->row)]));
            EXPECT_EQ(table.identifierForRow(*path), QString::number(source.rows[size_t(path->row)]));
        }
    }
    // Declared before the table, which holds a pointer to it, so that it is destroyed after the
    // table.
    CountingSource source;
    TableView table;
};

} // namespace

TEST_F(BatchFixture, AChangeSetReadsOnlyTheInsertedRowsAndKeepsTheReadersRow) {
    const TableViewAnchor anchor = table.anchor();
    // Two empty anchors would be equal too and prove nothing below.
    ASSERT_FALSE(anchor.rowId.isEmpty());
    struct Case {
        const char* name;
        QList<int> deletions, insertions, modifications;
        std::function<void()> change;
    };
    // The cases run one after another on the same table, so each starts from the rows the last one
    // left: 5000, then 5003, then 5000 again. Deletions are positions before the batch, so the
    // source erases from the highest down; insertions are positions after it, so row 4990 goes in
    // last.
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
        // The source must already hold the new rows when the table is told. The counter is reset
        // just before, so only reads made by the batch count: at most 3 for the page on top, none
        // for the deletions.
        source.identifiersRead = 0;
        table.performBatchUpdates(tableUpdatesFromChangeSet(c.deletions, c.insertions, c.modifications));
        EXPECT_LE(source.identifiersRead, c.insertions.size());
        EXPECT_EQ(table.totalRowCount(), int(source.rows.size()));
        // Compared before events are processed, so the batch itself has to keep the reader's
        // place, not a later layout.
        EXPECT_EQ(table.anchor(), anchor);
        QCoreApplication::processEvents();
        expectCellsMatchRows();
    }
    // Samples rows over the whole list, as the cells on screen cover only a small part of it.
    for (int i = 0; i < int(source.rows.size()); i += 97)
        ASSERT_EQ(table.identifierForRow({0, i}), QString::number(source.rows[size_t(i)]));
}

TEST_F(BatchFixture, AnInsertedRowWhoseIdentifierIsTakenStaysItsOwnRow) {
    const TableViewAnchor anchor = table.anchor();
    source.rows.insert(source.rows.begin(), 3000); // the id of a row that stays
    table.insertRows({{0, 0}});
    EXPECT_EQ(table.totalRowCount(), 5001);
    // The row that stays moves from 2000 to 2001 and keeps "3000"; the new row has to get an
    // identifier of its own.
    EXPECT_NE(table.identifierForRow({0, 0}), table.identifierForRow({0, 2001}));
    EXPECT_EQ(table.identifierForRow({0, 2001}), QStringLiteral("3000"));
    EXPECT_EQ(table.anchor(), anchor);
}

TEST_F(BatchFixture, ABatchThatDoesNotAddUpReloadsEverything) {
    source.rows.insert(source.rows.begin(), {1, 2});
    // One named insertion would make 5001 rows, but the source reports 5002, so the table must go
    // by the source and load afresh.
    table.insertRows({{0, 0}}); // one row named, two inserted
    EXPECT_EQ(table.totalRowCount(), 5002);
    QCoreApplication::processEvents();
    expectCellsMatchRows();
}
