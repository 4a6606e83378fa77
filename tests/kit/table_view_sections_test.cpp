#include "TableViewTestSource.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

struct SectionsFixture : ::testing::Test {
    void SetUp() override {
        source.fill(3, 12);
        source.headerHeight = 24;
        source.footerHeight = 10;
        table.registerCell(QStringLiteral("row"), [this] {
            ++cellsMade;
            return new FixedHeightCell;
        });
        table.setDelegate(&source);
        table.setDataSource(&source);
        table.setPrefetchDistance(0);
        table.resize(300, 400);
        table.show();
        QCoreApplication::processEvents();
    }
    SectionRowsSource source;
    TableView table;
    int cellsMade = 0;
};

} // namespace

TEST_F(SectionsFixture, BandsSitBetweenSectionsAndTheirViewsLiveOnlyInSight) {
    // Rows of a section: 30, 40, 50 repeating, so 12 rows are 480 pixels.
    const QRect header0 = table.rectForHeaderInSection(0);
    EXPECT_EQ(header0, QRect(0, 0, table.viewport()->width(), 24));
    EXPECT_EQ(table.rectForRow({0, 0}).top(), 24);
    EXPECT_EQ(table.rectForFooterInSection(0).top(), 24 + 480);
    EXPECT_EQ(table.rectForHeaderInSection(1).top(), 24 + 480 + 10);
    EXPECT_EQ(table.rectForRow({1, 0}).top(), 24 + 480 + 10 + 24);
    EXPECT_EQ(table.contentHeight(), 3 * (24 + 480 + 10));

    ASSERT_NE(table.headerViewForSection(0), nullptr);
    EXPECT_EQ(table.headerViewForSection(0)->geometry(), header0);
    EXPECT_TRUE(table.headerViewForSection(0)->isVisible());
    EXPECT_EQ(table.headerViewForSection(1), nullptr) << "a band out of sight has no view";

    // A click on a band selects nothing; a click on a row below it selects that row.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, header0.center());
    EXPECT_TRUE(source.opened.isEmpty());
    EXPECT_FALSE(table.indexPathAt(header0.center()));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.rectForRow({0, 1}).center());
    ASSERT_EQ(source.opened.size(), 1);
    EXPECT_EQ(source.opened.first(), (IndexPath{0, 1}));

    // Scrolled to the second section's header, the first section's views are gone.
    table.scrollToRow({1, 0}, 24);
    QCoreApplication::processEvents();
    EXPECT_EQ(table.rectForHeaderInSection(1).top(), 0);
    ASSERT_NE(table.headerViewForSection(1), nullptr);
    EXPECT_EQ(table.headerViewForSection(1)->geometry(), QRect(0, 0, table.viewport()->width(), 24));
    EXPECT_EQ(table.headerViewForSection(0), nullptr);
    EXPECT_EQ(table.indexPathAt(QPoint(5, 30)), (IndexPath{1, 0}));

    // Scrolling back brings the first header again, made afresh.
    const int made = source.bandViewsMade;
    table.scrollToTop();
    EXPECT_NE(table.headerViewForSection(0), nullptr);
    EXPECT_GT(source.bandViewsMade, made);
}

TEST_F(SectionsFixture, EmptySectionsKeepTheirBandsAndAnchorsHoldAcrossBands) {
    source.sections[1].clear();
    table.reloadData();
    EXPECT_EQ(table.rectForHeaderInSection(1).top(), 24 + 480 + 10);
    EXPECT_EQ(table.rectForHeaderInSection(2).top(), 24 + 480 + 10 + 24 + 10);
    EXPECT_EQ(table.rectForRow({2, 0}).top(), 2 * 34 + 480 + 24);

    // The reader's row stays in place when rows are inserted in an earlier section.
    table.scrollToRow({2, 3}, 5);
    const int before = table.rectForRow({2, 3}).top();
    source.sections[0].insert(source.sections[0].begin(), {QStringLiteral("new"), 70});
    table.insertRows({{0, 0}});
    EXPECT_EQ(table.rectForRow({2, 3}).top(), before);
}

TEST_F(SectionsFixture, FlushingThePoolHandsOutCellsOfTheNewFactoryOnly) {
    table.scrollToRow({1, 5});
    table.scrollToTop();
    ASSERT_GT(table.reusePoolSize(), 0) << "scrolling back leaves recycled cells";
    const QList<TableViewCell*> before = table.visibleCells();

    // The cells' layout changed: a new factory, then a flush.
    int newCellsMade = 0;
    table.registerCell(QStringLiteral("row"), [&newCellsMade] {
        ++newCellsMade;
        auto* cell = new FixedHeightCell;
        cell->setProperty("layout", 2);
        return cell;
    });
    EXPECT_EQ(table.reusePoolSize(), 0) << "registering again drops that identifier's recycled cells";
    table.flushReusePool();
    EXPECT_EQ(table.reusePoolSize(), 0);
    const QList<TableViewCell*> after = table.visibleCells();
    ASSERT_EQ(after.size(), before.size());
    for (TableViewCell* cell : after)
        EXPECT_EQ(cell->property("layout").toInt(), 2) << "every visible cell comes from the new factory";
    EXPECT_EQ(newCellsMade, after.size());
    EXPECT_EQ(after.first()->objectName(), QStringLiteral("s0r0"));
}

TEST_F(SectionsFixture, SectionBandsAreRecycledAsCellsAre) {
    source.fill(40, 2); // sections of 24 + 30 + 40 + 10 = 104 pixels, about four in sight
    source.reusableBands = true;
    std::vector<BandView*> made;
    table.registerHeaderFooterView(QStringLiteral("band"), [&made] {
        made.push_back(new BandView);
        return made.back();
    });
    table.reloadData();
    const size_t madeAtTop = made.size();
    ASSERT_GT(madeAtTop, 0u);

    // Scrolling through every section makes only about as many views as fit in sight at once.
    for (int section = 0; section < 40; ++section) {
        table.scrollToRow({section, 0}, 24);
        QCoreApplication::processEvents();
        const QWidget* header = table.headerViewForSection(section);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->objectName(), QStringLiteral("Section %1").arg(section))
            << "a reused view shows its new band";
        EXPECT_TRUE(header->isVisible());
        EXPECT_EQ(header->geometry(), table.rectForHeaderInSection(section));
    }
    EXPECT_LE(made.size(), madeAtTop + 4) << "views that left sight are handed out again";
    int reuses = 0;
    for (const BandView* view : made)
        reuses += view->reuses;
    EXPECT_GT(reuses, 70);

    // Reading the rows again puts the shown views back in the pool rather than deleting them.
    const size_t madeBeforeReload = made.size();
    table.reloadData();
    EXPECT_EQ(made.size(), madeBeforeReload);
    EXPECT_NE(table.headerViewForSection(39), nullptr);

    // A flush drops the pooled views; the bands in sight dequeue from the new factory.
    int newViewsMade = 0;
    table.registerHeaderFooterView(QStringLiteral("band"), [&newViewsMade] {
        ++newViewsMade;
        auto* view = new BandView;
        view->setProperty("layout", 2);
        return view;
    });
    EXPECT_EQ(table.headerFooterPoolSize(), 0) << "registering again drops that identifier's pooled views";
    table.flushReusePool();
    EXPECT_EQ(table.headerFooterPoolSize(), 0);
    ASSERT_NE(table.headerViewForSection(39), nullptr);
    EXPECT_EQ(table.headerViewForSection(39)->property("layout").toInt(), 2);
    EXPECT_EQ(table.footerViewForSection(39)->property("layout").toInt(), 2);
    EXPECT_GT(newViewsMade, 0);
}
