// The rows' geometry of a table, without a widget: tops from heights and bands, rows found at a
// height, starting heights from what is fixed, measured or estimated, and batches spliced in place.

#include "kit/TableRowGeometry.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using nuvra::kit::IndexPath;
using nuvra::kit::TableRowGeometry;

namespace {

// The delegate's answers: fixed heights and estimates by row, and a header and footer that count
// how often they are read.
struct GeometrySizing : TableRowGeometry::Sizing {
    // A path missing from either map is answered with -1, which means "no answer", and the
    // geometry goes on to its next source of a height.
    std::map<IndexPath, int> fixed;
    std::map<IndexPath, int> estimates;
    int header = 0;
    int footer = 0;
    // Mutable because the geometry reads the heights through a const method, and the count has to
    // rise there.
    mutable int headerReads = 0;
    int fixedHeight(IndexPath path) const override { return fixed.contains(path) ? fixed.at(path) : -1; }
    int estimatedHeight(IndexPath path) const override { return estimates.contains(path) ? estimates.at(path) : -1; }
    // The header gains a pixel for each 100 of width, so a test can tell which width was asked
    // for: a header of 30 gives 34 at 400 and 32 at 200.
    std::pair<int, int> headerAndFooterHeights(int width) const override {
        ++headerReads;
        return {header + width / 100, footer};
    }
};

constexpr int kGeometryWidth = 400;

// Sections of rows named "s:r", each row measured at `heights` (its estimate until then).
void fill(TableRowGeometry& geometry, const std::vector<std::vector<int>>& heights) {
    // Rows are appended to the section started last, so startSection comes before its rows, and a
    // section with no heights still exists as an empty one.
    geometry.clearRows();
    for (int section = 0; section < int(heights.size()); ++section) {
        geometry.startSection();
        for (int row = 0; row < int(heights[size_t(section)].size()); ++row)
            geometry.appendRow(QStringLiteral("%1:%2").arg(section).arg(row), {section, row}, kGeometryWidth);
    }
    // Measuring is a second pass by flat index, with pathForIndex leading back to the section and
    // row in `heights`. Rows with neither a fixed height nor an estimate get their real one here.
    for (int index = 0; index < geometry.rowCount(); ++index) {
        const IndexPath path = geometry.pathForIndex(index);
        geometry.measure(index, kGeometryWidth, heights[size_t(path.section)][size_t(path.row)]);
    }
}

std::vector<QString> ids(const TableRowGeometry& geometry) {
    std::vector<QString> result;
    for (int index = 0; index < geometry.rowCount(); ++index)
        result.push_back(geometry.idAt(index));
    return result;
}

} // namespace

TEST(TableRowGeometry, RowsAreFoundByTheirTopsAcrossSectionsAndTheirBands) {
    // The geometry goes on reading this object after construction, so it is declared first and
    // destroyed last.
    const GeometrySizing sizing;
    TableRowGeometry geometry(sizing);
    // Sections of rows 10, 20 | none | 30; the last section has a header band of 5 and a footer
    // band of 7.
    fill(geometry, {{10, 20}, {}, {30}});
    EXPECT_EQ(geometry.numberOfSections(), 3);
    EXPECT_EQ(geometry.numberOfRows(1), 0);
    // Flat indexes run on across sections: section 0 takes 0 and 1, section 1 takes none, so the
    // first row of section 2 is 2.
    EXPECT_EQ(geometry.flatIndex({2, 0}), 2);
    EXPECT_EQ(geometry.flatIndex({1, 0}), -1) << "an empty section has no row";
    EXPECT_EQ(geometry.pathForIndex(2), (IndexPath{2, 0}));
    EXPECT_EQ(geometry.rowTop(2), 30);
    EXPECT_EQ(geometry.rowsHeight(), 60);

    // One header and footer pair for each section. The last section's header covers 30 to 34, its
    // row 35 to 64 and its footer 65 to 71, which makes 72 in all.
    geometry.setSectionBands({{0, 0}, {0, 0}, {5, 7}});
    EXPECT_EQ(geometry.sectionHeaderTop(2), 30);
    EXPECT_EQ(geometry.rowTop(2), 35) << "below its section's header band";
    EXPECT_EQ(geometry.sectionFooterTop(2), 65);
    EXPECT_EQ(geometry.rowsHeight(), 72);
    EXPECT_EQ(geometry.sectionContentTop(1), 30) << "an empty section starts where the next one does";

    struct Case {
        qint64 y;
        int row;
    };
    // Heights outside the rows go to the nearest end: -5 finds row 0 and 500 finds row 2. A row's
    // first pixel is its own, so 9 is row 0 and 10 is row 1. 34 lies in the header band of section
    // 2 and counts for the row above it.
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{34, 1}, Case{35, 2}, Case{500, 2}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(geometry.rowIndexAtContentY(c.y), c.row);
    }
    geometry.clearRows();
    // With no rows there is no nearest one, so the answer is -1 rather than 0.
    EXPECT_EQ(geometry.rowIndexAtContentY(0), -1);
}

TEST(TableRowGeometry, ARowStartsAtItsFixedHeightElseItsMeasuredOneAtThatWidthElseItsEstimate) {
    GeometrySizing sizing;
    // Each row has a different source: row 0 a fixed height, row 1 its own estimate, and row 2
    // neither, so it takes the table's estimate of 44.
    sizing.fixed[{0, 0}] = 12;
    sizing.estimates[{0, 1}] = 70;
    TableRowGeometry geometry(sizing);
    geometry.setEstimatedRowHeight(44);
    geometry.startSection();
    for (int row = 0; row < 3; ++row)
        geometry.appendRow(QString::number(row), {0, row}, kGeometryWidth);
    // A fixed height counts as measured from the start, while an estimate does not.
    EXPECT_TRUE(geometry.row(0).measured);
    EXPECT_EQ(geometry.row(0).height, 12);
    EXPECT_FALSE(geometry.row(1).measured);
    EXPECT_EQ(geometry.row(1).height, 70);
    EXPECT_EQ(geometry.row(2).height, 44);

    // Measured at three widths, a row keeps the last three; a moved top follows each measure.
    EXPECT_TRUE(geometry.measure(2, 400, 100));
    EXPECT_EQ(geometry.rowsHeight(), 12 + 70 + 100);
    EXPECT_FALSE(geometry.measure(2, 400, 100)) << "the same height changes nothing";
    geometry.measure(2, 300, 130);
    geometry.measure(2, 200, 160);
    geometry.measure(2, 100, 190);
    EXPECT_EQ(geometry.cachedHeight(QStringLiteral("2"), 400), std::nullopt) << "the oldest width went";
    EXPECT_EQ(geometry.cachedHeight(QStringLiteral("2"), 300), 130);

    // Row 2 was measured at 300, so it takes up 130 again. At 250 nothing is kept, and it falls
    // back to the estimate of 44 rather than borrowing the height of a nearby width.
    geometry.restartHeightsAt(300);
    EXPECT_TRUE(geometry.row(2).measured);
    EXPECT_EQ(geometry.row(2).height, 130);
    geometry.restartHeightsAt(250);
    EXPECT_FALSE(geometry.row(2).measured);
    EXPECT_EQ(geometry.row(2).height, 44);
    // The table's fixed height goes before the delegate's: row 0 gives up its 12, and three rows
    // of 20 make 60.
    geometry.setFixedRowHeight(20);
    geometry.restartHeightsAt(250);
    EXPECT_EQ(geometry.rowsHeight(), 60) << "the table's fixed height holds for every row";
}

TEST(TableRowGeometry, ASpliceKeepsTheRowsThatStayWithTheirHeightsAndFindsEveryRowAfter) {
    struct Case {
        const char* what;
        // Deletions number the rows before the splice and insertions the rows after it. In the
        // third case, deleting 0 and 4 leaves old rows 1, 2 and 3; new rows then stand at 1 and 4,
        // giving old 1, new, old 2, old 3, new.
        std::vector<int> deletions;
        std::vector<int> insertions;
        std::vector<QString> expected; // "+" marks a new row
    };
    const Case cases[] = {
        {"a page on top", {}, {0, 1}, {"+", "+", "0:0", "0:1", "0:2", "0:3", "0:4"}},
        {"rows deleted in the middle", {1, 3}, {}, {"0:0", "0:2", "0:4"}},
        {"deleted and inserted in different runs", {0, 4}, {1, 4}, {"0:1", "+", "0:2", "0:3", "+"}},
        {"every row replaced", {0, 1, 2, 3, 4}, {0}, {"+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeometrySizing sizing;
        TableRowGeometry geometry(sizing);
        // Each height is 10 plus the row number in the id, so a row that stays can be checked from
        // its id alone: "0:3" must still be 13 high wherever it lands.
        fill(geometry, {{10, 11, 12, 13, 14}});
        // Every new row asks for the id "new": the second and later are made unique.
        geometry.spliceRows(
            c.deletions, c.insertions, [](IndexPath) { return QStringLiteral("new"); }, kGeometryWidth);
        ASSERT_EQ(geometry.rowCount(), int(c.expected.size()));
        qint64 top = 0;
        for (int index = 0; index < geometry.rowCount(); ++index) {
            const QString& id = geometry.idAt(index);
            // Looks the id up again, so the map from ids to rows must have followed every row that
            // moved.
            EXPECT_EQ(geometry.indexOf(id), index) << id.toStdString();
            // The tops are summed afresh from the heights, which catches a top left over from
            // before the splice.
            EXPECT_EQ(geometry.rowTop(index), top);
            top += geometry.row(index).height;
            if (c.expected[size_t(index)] == QStringLiteral("+")) {
                EXPECT_TRUE(id.startsWith(QStringLiteral("new")));
                EXPECT_FALSE(geometry.row(index).measured);
            } else {
                EXPECT_EQ(id, c.expected[size_t(index)]);
                EXPECT_EQ(geometry.row(index).height, 10 + id.section(QLatin1Char(':'), 1).toInt());
            }
        }
        const std::vector<QString> all = ids(geometry);
        EXPECT_EQ(std::set<QString>(all.begin(), all.end()).size(), all.size()) << "the ids stay unique";
    }
}

TEST(TableRowGeometry, TheHeaderAndFooterAreReadOncePerWidth) {
    GeometrySizing sizing;
    sizing.header = 30;
    sizing.footer = 8;
    TableRowGeometry geometry(sizing);
    EXPECT_EQ(geometry.headerHeight(400), 34);
    // The footer comes from the same read as the header, so asking for both at one width leaves
    // the count at one.
    EXPECT_EQ(geometry.footerHeight(400), 8);
    EXPECT_EQ(sizing.headerReads, 1);
    // Another width is a new read: 30 + 200 / 100 is 32.
    EXPECT_EQ(geometry.headerHeight(200), 32);
    EXPECT_EQ(sizing.headerReads, 2);
    // The geometry does not notice a change in the delegate's answer by itself. Only after
    // forgetting does it read again and get 50 + 2.
    sizing.header = 50;
    EXPECT_EQ(geometry.headerHeight(200), 32) << "kept until forgotten";
    geometry.forgetHeaderAndFooterHeights();
    EXPECT_EQ(geometry.headerHeight(200), 52);
}
