/*
 * Exercises a bottom-anchored TableView whose rows come from a SectionRowsSource. The fixture
 * shows one section of 30 messages, 1200 pixels against a table 400 pixels high, so the view has
 * somewhere to scroll. Its helpers change the source first and then report the new index paths to
 * the table. The tests compare row rectangles, in viewport coordinates, before and after such
 * changes, both at the bottom and scrolled up.
 */
#include "TableViewTestSource.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// A conversation: messages oldest first, newest at the bottom, of 30, 40 and 50 pixels.
struct BottomFixture : ::testing::Test {
    void SetUp() override {
        // The section has to exist before the loop indexes sections[0].
        source.sections = {{}};
        for (int i = 100; i < 130; ++i)
            source.sections[0].push_back(message(i));
        table.registerCell(QStringLiteral("row"), [] { return new FixedHeightCell; });
        table.setBottomAnchored(true);
        table.setDelegate(&source);
        table.setDataSource(&source);
        table.resize(300, 400);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    }
    static SectionRowsSource::Row message(int number) {
        // The height follows from the number: m129 gives 30, m130 gives 40 and m134 gives 50.
        return {QStringLiteral("m%1").arg(number), 30 + (number % 3) * 10};
    }
    void arrive(int number) {
        auto& rows = source.sections[0];
        rows.push_back(message(number));
        // The row is already in the source, so its index is the new size minus one.
        table.insertRows({{0, int(rows.size()) - 1}});
    }
    void loadOlder(int from, int count) {
        auto& rows = source.sections[0];
        QList<IndexPath> paths;
        for (int i = 0; i < count; ++i) {
            // Inserting at i keeps the batch in ascending order, and the paths are the positions
            // after insertion: loadOlder(50, 50) puts m50 to m99 in rows 0 to 49.
            rows.insert(rows.begin() + i, message(from + i));
            paths.append({0, i});
        }
        table.insertRows(paths);
    }
    QString lastVisible() const { return table.identifierForRow(table.indexPathsForVisibleRows().last()); }
    // The id must be in the table, as the lookup is dereferenced unchecked. QRect::bottom() is top
    // + height - 1, hence the comparisons with the viewport height minus one.
    int bottomOf(const QString& id) const { return table.rectForRow(*table.indexPathForIdentifier(id)).bottom(); }
    void wheelUp(int notches) {
        for (int i = 0; i < notches; ++i) {
            // An angle delta of 120 is one wheel notch, and a positive one scrolls towards older
            // messages.
            QWheelEvent event(QPointF(150, 200), table.viewport()->mapToGlobal(QPointF(150, 200)), {}, {0, 120},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(table.viewport(), &event);
        }
    }

    // Declared before the table so that it is destroyed after it, as the table is given its
    // address.
    SectionRowsSource source;
    TableView table;
};

} // namespace

TEST_F(BottomFixture, StartsAtTheBottomAndStaysThereAsMessagesArrive) {
    EXPECT_TRUE(table.isAtBottom());
    EXPECT_EQ(lastVisible(), QStringLiteral("m129"));
    EXPECT_EQ(bottomOf(QStringLiteral("m129")), table.viewport()->height() - 1);
    for (int number = 130; number < 135; ++number) {
        arrive(number);
        EXPECT_EQ(lastVisible(), QStringLiteral("m%1").arg(number));
        EXPECT_EQ(bottomOf(QStringLiteral("m%1").arg(number)), table.viewport()->height() - 1);
    }
    // The newest message grown taller still ends at the bottom.
    source.sections[0].back().height = 120;
    table.reloadRows({{0, int(source.sections[0].size()) - 1}});
    EXPECT_EQ(bottomOf(QStringLiteral("m134")), table.viewport()->height() - 1);
}

TEST_F(BottomFixture, ScrolledUpItKeepsWhatItShowsWhenMessagesArriveOrOlderOnesLoad) {
    wheelUp(3);
    ASSERT_FALSE(table.isAtBottom());
    const QString reading = table.identifierForRow(table.indexPathsForVisibleRows().first());
    const int top = table.rectForRow(*table.indexPathForIdentifier(reading)).top();

    arrive(130);
    EXPECT_FALSE(table.isAtBottom()) << "a reader further up is not pulled down";
    EXPECT_EQ(table.rectForRow(*table.indexPathForIdentifier(reading)).top(), top);
    loadOlder(50, 50);
    // Fifty rows above moved this row's index by 50, so it is looked up again by identifier.
    EXPECT_EQ(table.rectForRow(*table.indexPathForIdentifier(reading)).top(), top)
        << "older messages above move nothing shown";

    // Back at the bottom, it follows new messages again.
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    ASSERT_TRUE(table.isAtBottom());
    arrive(131);
    EXPECT_EQ(lastVisible(), QStringLiteral("m131"));
    EXPECT_TRUE(table.isAtBottom());
}

TEST_F(BottomFixture, AtTheBottomOlderMessagesAboveMoveNothingAndAShortConversationPinsOnceItFills) {
    // Pinned to the bottom, rows above grow the content without moving the newest message.
    loadOlder(50, 50);
    EXPECT_TRUE(table.isAtBottom());
    EXPECT_EQ(lastVisible(), QStringLiteral("m129"));
    EXPECT_EQ(bottomOf(QStringLiteral("m129")), table.viewport()->height() - 1);

    // A few messages that do not fill the view sit at its top, and the next ones still pin.
    source.sections = {{message(1), message(2)}};
    table.reloadData();
    // The two rows take 40 + 50 = 90 pixels. Messages up to m10 add up to 400, and m11 makes it
    // 450.
    EXPECT_EQ(table.contentOffset(), 0);
    for (int number = 3; number < 20; ++number)
        arrive(number);
    EXPECT_EQ(lastVisible(), QStringLiteral("m19"));
    EXPECT_EQ(bottomOf(QStringLiteral("m19")), table.viewport()->height() - 1);
}
