/*
 * Checks how a saved scroll position is stored in a column and turned back into a row to show. A
 * saved state holds a status id, an offset and a last read id; writing it to a column passes the
 * last read id through a merge that keeps the later one. Planning a restore then looks those ids
 * up among the current rows and yields a scroll row, an offset, an unread row and a badge state.
 * The rows come from a fixed in-memory controller or a lookup function, so no test here loads
 * anything.
 */
#include "model/Column.h"
#include "timelines/TimelineController.h"
#include "timelines/TableScrollState.h"

#include <gtest/gtest.h>

using namespace nuvra;
using namespace nuvra::timelines;

namespace {

// Rows of the given ids, newest first.
class Rows final : public TimelineController {
public:
    explicit Rows(std::vector<int> ids) : ids_(std::move(ids)) {}
    QString title() const override { return QStringLiteral("rows"); }
    int count() const override { return int(ids_.size()); }
    // Each call builds a new status that carries just its id. An index outside the list, a
    // negative one included, throws from at() instead of reading past the end.
    model::Status statusAt(int index) const override {
        model::Status status = model::Status::make();
        status.setId(QString::number(ids_.at(size_t(index))));
        return status;
    }
    void load() override {}
    void stopObserving() override {}
    void refresh() override {}
    void loadMore(std::function<void()> completion) override { completion(); }

private:
    std::vector<int> ids_;
};

// Row i gets newest - 10 * i, so 1000 with 30 rows ends at 710. The gaps of ten leave room for ids
// such as 955 that fall between two rows.
std::vector<int> idsFrom(int newest, int rows) {
    std::vector<int> ids;
    for (int i = 0; i < rows; ++i)
        ids.push_back(newest - 10 * i);
    return ids;
}

TEST(ScrollState, StoredLastReadPositionNeverMovesBack) {
    struct Case {
        std::optional<QString> stored;
        std::optional<QString> incoming;
        std::optional<QString> kept;
    };
    // As texts "900" sorts after "1000", so this pair too tells a numeric comparison from a
    // textual one.
    const QString older = QStringLiteral("900");
    const QString newer = QStringLiteral("1000");
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {older, std::nullopt, older},
        {std::nullopt, older, older},
        {older, newer, newer},
        {newer, older, newer},
        {QStringLiteral("99"), QStringLiteral("100"), QStringLiteral("100")}, // as numbers, not as texts
        {QStringLiteral("999999999999999999"), QStringLiteral("1000000000000000000"),
         QStringLiteral("1000000000000000000")}, // 18 digits, then 19
        {QStringLiteral("1600000000000000000"), QStringLiteral("1599999999999999999"),
         QStringLiteral("1600000000000000000")},
        {QStringLiteral("1600000000000000000"), QStringLiteral("not a number"), QStringLiteral("1600000000000000000")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(laterLastReadId(c.stored, c.incoming), c.kept)
            << c.stored.value_or("-").toStdString() << " " << c.incoming.value_or("-").toStdString();

    model::Column column = model::Column::make();
    column.setLastReadId(newer);
    // The column already holds 1000 as last read and the state brings 900: the scroll id and
    // offset are overwritten, the last read id stays at 1000.
    writeScrollState(column, TableScrollState{QStringLiteral("950"), 12.5, older});
    EXPECT_EQ(column.scrollId(), QStringLiteral("950"));
    EXPECT_EQ(column.scrollOffset(), 12.5);
    EXPECT_EQ(column.lastReadId(), newer);
    EXPECT_EQ(storedScrollState(column), (TableScrollState{QStringLiteral("950"), 12.5, newer}));
    EXPECT_FALSE(storedScrollState(model::Column::make()));
}

TEST(ScrollState, RestorePlans) {
    const Rows rows(idsFrom(1000, 30)); // 1000, 990, ..., 710
    const Rows empty({});
    struct Case {
        const char* what;
        const TimelineController& rows;
        std::optional<TableScrollState> state;
        std::optional<int> scrollRow;
        std::optional<double> offset;
        int unreadRow;
        // Unset where the unread row is 0. Otherwise true when the unread row lies above the shown
        // one (1 against 5) and false when it lies below (10 against 1).
        std::optional<bool> detached;
    };
    // Row numbers follow from the ids: 950 is (1000 - 950) / 10 = row 5. 955 falls between 960 in
    // row 4 and 950 in row 5, and the older one is taken. "abc" matches no row, so the plan takes
    // 30 - 10 = row 20, and last read 700, below the oldest id 710, gives unread row 0.
    const Case cases[] = {
        {"no saved state", rows, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt},
        {"saved row with offset", rows, TableScrollState{QStringLiteral("950"), -8, QStringLiteral("990")}, 5, -8, 1,
         true},
        {"saved row 0 is shown from its top", rows, TableScrollState{QStringLiteral("1000"), -8, std::nullopt}, 0,
         std::nullopt, 0, std::nullopt},
        {"a gone status: the next older row", rows, TableScrollState{QStringLiteral("955"), 0, std::nullopt}, 5,
         std::nullopt, 0, std::nullopt},
        {"last read below the shown row", rows, TableScrollState{QStringLiteral("990"), 4, QStringLiteral("900")}, 1, 4,
         10, false},
        {"last read above the shown row", rows, TableScrollState{QStringLiteral("900"), 4, QStringLiteral("990")}, 10,
         4, 1, true},
        {"saved status older than every row: ten above the bottom", rows,
         TableScrollState{QStringLiteral("abc"), 4, QStringLiteral("700")}, 20, 4, 0, std::nullopt},
        {"no rows", empty, TableScrollState{QStringLiteral("950"), 4, QStringLiteral("950")}, std::nullopt,
         std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScrollRestore plan = planScrollRestore(c.rows, c.state);
        EXPECT_EQ(plan.scrollRow, c.scrollRow);
        EXPECT_EQ(plan.offsetBelowRowTop, c.offset);
        EXPECT_EQ(plan.unreadRow, c.unreadRow);
        EXPECT_EQ(plan.detachedBadge, c.detached);
    }
}

// A conversation's rows come back at their saved offset, its first row too, where a timeline
// shows its newest row from the top.
TEST(ScrollState, AConversationKeepsTheOffsetOfItsFirstRow) {
    const auto rowOf = [](const QString& id) -> std::optional<int> {
        if (id == QLatin1String("focused"))
            return 0;
        return std::nullopt;
    };
    const TableScrollState saved{QStringLiteral("focused"), -30, std::nullopt};
    const ScrollRestore conversation = planScrollRestore(ScrollRows{3, rowOf, false}, saved);
    EXPECT_EQ(conversation.scrollRow, 0);
    EXPECT_EQ(conversation.offsetBelowRowTop, -30);
    // Same rows and saved state as above; the flag alone makes row 0 lose its offset of -30.
    const ScrollRestore timeline = planScrollRestore(ScrollRows{3, rowOf, true}, saved);
    EXPECT_EQ(timeline.scrollRow, 0);
    EXPECT_EQ(timeline.offsetBelowRowTop, std::nullopt);
}

} // namespace
