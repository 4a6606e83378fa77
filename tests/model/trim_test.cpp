/*
 * Runs the data trim against a real store and checks which rows survive. A test builds timelines
 * whose statuses have consecutive ids, newest at index 0, adds columns with a scroll position,
 * trims, and then counts rows across the whole store. Since ids are consecutive, an id and an
 * index convert by subtraction, which is how the expected cutoffs are derived. Some tests call the
 * trim directly on one account, others go through the entry points that check the stamp of the
 * last trim. Writes go through the fixture's write(), and the realm is refreshed or reopened
 * before results are read.
 */
#include "AccountsFixture.h"

#include "model/Bookmark.h"
#include "model/DataTrim.h"
#include "model/StatusUpdateDraft.h"
#include "platform/BackgroundTasks.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"

#include <atomic>

using namespace accountstest;
using namespace std::chrono_literals;

namespace {

const QString kAccount = QStringLiteral("1");

class TrimTest : public StoreTest {
protected:
    // The stamp of the last trim lives in the user defaults, outside the store. One left there
    // from less than an hour ago would make trimDataIfNeeded skip its work, so it is removed
    // before each test.
    void SetUp() override {
        StoreTest::SetUp();
        nuvra::platform::UserDefaults::standard().remove(DataTrim::kLastDataTrimKey);
        write([&] { realm->add(makeAccount(kAccount).object()); });
    }

    Account account() { return Account::find(*realm, kAccount); }

    // Statuses firstId .. firstId + count - 1, newest first, appended to the timeline.
    void fill(const Timeline& timeline, qint64 count, qint64 firstId = 1) {
        // Ids count down while the index counts up, so the status at index i has id firstId +
        // count - 1 - i. With 3000 statuses from id 1, index 2990 holds id 10.
        std::vector<store::Object> statuses;
        statuses.reserve(size_t(count));
        for (qint64 id = firstId + count - 1; id >= firstId; --id)
            statuses.push_back(makeStatus(kAccount, id).object());
        write([&] {
            store::List list = timeline.statuses().list();
            list.append(statuses);
        });
    }

    // Both ids are optional: no scrollId means a column without a position, no lastReadId one
    // without a read marker. The returned column is read back from the account and is not the
    // local object that was appended.
    Column addColumn(const ColumnType& type, const std::optional<QString>& scrollId,
                     const std::optional<QString>& lastReadId = std::nullopt) {
        Column column = Column::make(type);
        column.setScrollId(scrollId);
        column.setLastReadId(lastReadId);
        write([&] {
            auto columns = account().columns();
            columns.append(column);
        });
        // The new column was appended, so it is the last one. Tests that add several columns rely
        // on this order, because the first matching column decides.
        return account().columns().at(account().columns().count() - 1);
    }

    HomeTimeline home() {
        write([&] {
            realm->create(QStringLiteral("HomeTimeline"), {{QStringLiteral("accountId"), kAccount}},
                          store::UpdatePolicy::Modified);
        });
        return HomeTimeline::find(*realm, kAccount);
    }
    MentionTimeline mentions() {
        write([&] {
            realm->create(QStringLiteral("MentionTimeline"), {{QStringLiteral("accountId"), kAccount}},
                          store::UpdatePolicy::Modified);
        });
        return MentionTimeline::find(*realm, kAccount);
    }

    // Refreshes first so that the trim starts from the latest committed data. The tests here
    // ignore the returned number and look at the store instead.
    int trim() {
        realm->refresh();
        return DataTrim::trimAccountData(*realm, account());
    }

    // Needs at least one status left in the timeline, as it reads index 0 without checking the
    // count.
    qint64 newestRemaining(const Timeline& timeline) { return Status(timeline.statuses().list().at(0)).idValue(); }
};

TwitterList listWithId(const QString& id) {
    TwitterList list = TwitterList::make();
    list.setId(id);
    list.setName(QStringLiteral("List ") + id);
    return list;
}

} // namespace

// The keep rules: what stays of a timeline of `size` statuses (ids 1..size) after one trim.
TEST_F(TrimTest, KeepsTheStatusesNewerThanTheColumnPositionPlusAMarginUpToTheCap) {
    // A row sets newerThanScroll, scrollText or neither; the two are alternatives, and both matter
    // only when withColumn is true.
    struct Case {
        const char* name;
        bool mentionsTimeline;
        int size;
        std::optional<int> newerThanScroll; // the column's scroll position leaves this many newer
        std::optional<QString> scrollText;  // or this literal scrollId
        bool withColumn;
        int remaining;
    };
    // Without a usable position 100 statuses are kept plus the cutoff itself, hence 101. With one,
    // the count is the newer statuses plus 50 plus the cutoff: 300 + 50 + 1 = 351. The caps limit
    // the sum before the cutoff is added: 1990 + 50 = 2040 becomes 2000, giving 2001, and for
    // mentions 980 + 50 = 1030 becomes 1000, giving 1001. In the last two rows nothing lies beyond
    // the cutoff, so nothing goes.
    const Case cases[] = {
        {"no column", false, 150, {}, {}, false, 101},
        {"300 newer of 2500", false, 2500, 300, {}, true, 351},
        {"1990 newer: the cap", false, 2500, 1990, {}, true, 2001},
        {"mentions 980 newer: its cap", true, 1200, 980, {}, true, 1001},
        {"scroll id not a number", false, 300, {}, QStringLiteral("abc"), true, 101},
        {"empty scroll id", false, 300, {}, QStringLiteral(""), true, 101},
        {"exactly the keep count", false, 100, {}, {}, false, 100},
        {"keep count plus one", false, 101, {}, {}, false, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties both timelines and the column list, because the Status and User counts below
        // cover the whole store and a leftover column could supply the position.
        write([&] {
            realm->removeCascading(realm->objects(QStringLiteral("HomeTimeline")));
            realm->removeCascading(realm->objects(QStringLiteral("MentionTimeline")));
            account().columns().list().asResults();
            store::List columns = account().columns().list();
            realm->removeCascading(columns.asResults());
        });
        const Timeline timeline = c.mentionsTimeline ? Timeline(mentions()) : Timeline(home());
        fill(timeline, c.size);
        if (c.withColumn) {
            const auto kind = c.mentionsTimeline ? ColumnType::Kind::mentions : ColumnType::Kind::hometimeline;
            // Ids run from 1 to size, so the position is a subtraction: 2500 statuses with 300
            // newer gives scrollId "2200", leaving 2201 to 2500 above it.
            const std::optional<QString> scrollId =
                c.newerThanScroll ? std::optional<QString>(QString::number(c.size - *c.newerThanScroll)) : c.scrollText;
            addColumn(ColumnType::plain(kind), scrollId);
        }
        trim();
        realm->refresh();
        EXPECT_EQ(timeline.statuses().count(), c.remaining);
        // The highest id equals the size, so this shows that statuses went from the old end only.
        EXPECT_EQ(newestRemaining(timeline), c.size);
        EXPECT_EQ(count(QStringLiteral("Status")), c.remaining);
        // Each fixture status has an author row of its own, so the users must shrink in step with
        // the statuses.
        EXPECT_EQ(count(QStringLiteral("User")), c.remaining);
    }
}

// A 3,000-status home timeline with nested statuses among the old ones, a bookmarked and a drafted
// copy, and a column scrolled 300 statuses down.
TEST_F(TrimTest, TrimsAHomeTimelineWithWhatItsStatusesOwnAndShrinksTheFile) {
    // The row id outlives the handles in the block below. It finds the column again after the
    // store was closed and reopened.
    qint64 columnRow = -1;
    {
        const HomeTimeline timeline = home();
        fill(timeline, 3000);
        // Status 10 is a retweet of 5001 that quotes 5002; their authors are users of their own.
        write([&] {
            Status old(timeline.statuses().list().at(2990));
            ASSERT_EQ(old.idValue(), 10);
            // The authors 77 and 78 occur nowhere else in this test, so they can be looked up on
            // their own after the trim.
            old.setRetweetedStatus(makeStatus(kAccount, 5001, QStringLiteral("77")));
            old.setQuotedStatus(makeStatus(kAccount, 5002, QStringLiteral("78")));
            // The bookmark and the draft hold their own copies of two old statuses.
            realm->add(Bookmark::ofStatus(kAccount, Status(timeline.statuses().list().at(2980))).object());
            realm->add(StatusUpdateDraft::make(kAccount, QStringLiteral("reply"),
                                               Status(timeline.statuses().list().at(2970)), Status(), {}, std::nullopt)
                           .object());
        });
        // Position 2700 leaves 300 newer statuses. The read marker 12 lies far below the resulting
        // cutoff, so the trim has to move it.
        columnRow =
            addColumn(ColumnType::plain(ColumnType::Kind::hometimeline), QStringLiteral("2700"), QStringLiteral("12"))
                .object()
                .rowId();
        // The timeline's 3000, the two nested statuses, and the two copies held by the bookmark
        // and the draft.
        ASSERT_EQ(count(QStringLiteral("Status")), 3000 + 2 + 2);
    }

    // No handle of this thread stays open, so the freed pages can leave the file.
    realm.reset();
    const qint64 sizeBefore = storeFileSize();
    // The manual clock must be in place before the trim runs, so that the stamp can be compared
    // with clock.now() exactly.
    nuvra::platform::ManualScheduler clock;
    nuvra::platform::ScopedScheduler useClock(clock);
    // Nothing waits after this call: the file is measured at once, so the trim must be complete
    // when it returns.
    DataTrim::trimDataIfNeeded(nuvra::platform::BackgroundTasks::begin(QStringLiteral("data-trim-task")));
    const qint64 sizeAfter = storeFileSize();
    // The earlier handles went with the closed realm, so the timeline and the column are looked up
    // anew.
    realm = store::Realm::openDefault();
    const HomeTimeline timeline = HomeTimeline::find(*realm, kAccount);
    const Column column(realm->objectAtRow(QStringLiteral("Column"), columnRow));

    // Keep count 300 + 50; the cutoff (the 351st newest, id 2650) stays.
    EXPECT_EQ(timeline.statuses().count(), 351);
    EXPECT_EQ(Status(timeline.statuses().list().at(350)).idValue(), 2650);
    const qsizetype kept = 351 + 2; // the timeline's and the two copies
    EXPECT_EQ(count(QStringLiteral("Status")), kept);
    EXPECT_EQ(count(QStringLiteral("Status"), QStringLiteral("idValue IN %@"), {QVariantList{5001, 5002}}), 0);
    EXPECT_EQ(count(QStringLiteral("User")), kept);
    EXPECT_EQ(count(QStringLiteral("User"), QStringLiteral("id IN %@"), {QStringList{"77", "78"}}), 0);
    EXPECT_EQ(count(QStringLiteral("HashtagEntity")), kept * 2); // the status's and its author's
    for (const char* perStatus : {"UrlEntity", "UserMentionEntity", "MediaEntity", "VideoEntityVariant"})
        EXPECT_EQ(count(QString::fromLatin1(perStatus)), kept) << perStatus;

    // The bookmarked and drafted copies are whole.
    const Bookmark bookmark(realm->objects(QStringLiteral("Bookmark")).first());
    // Index 2980 of 3000 held id 20, and index 2970, used for the draft, id 30. Both are far below
    // the cutoff, so their originals are gone from the timeline.
    EXPECT_EQ(bookmark.status().idValue(), 20);
    EXPECT_EQ(bookmark.status().user().id(), QStringLiteral("20"));
    EXPECT_EQ(bookmark.status().mediaEntities().at(0).variants().count(), 1);
    const StatusUpdateDraft draft(realm->objects(QStringLiteral("StatusUpdateDraft")).first());
    EXPECT_EQ(draft.inReplyTo().idValue(), 30);
    EXPECT_EQ(draft.inReplyTo().urlEntities().count(), 1);

    // The read marker below the cutoff moved up to it; the time of the trim was stamped.
    EXPECT_EQ(column.lastReadId(), QStringLiteral("2650"));
    // The stamp is kept in seconds as a double, while the clock counts milliseconds.
    EXPECT_EQ(nuvra::platform::UserDefaults::standard().doubleValue(DataTrim::kLastDataTrimKey),
              double(clock.now().toMSecsSinceEpoch()) / 1000.0);
    EXPECT_LT(sizeAfter, sizeBefore / 2) << sizeBefore << " -> " << sizeAfter;
}

// Markers have to be compared as numbers: as text, "99" would sort after "130" and stay, but it
// must move up. A marker that is no number, or is missing, is left as it was.
TEST_F(TrimTest, ReadMarkerMovesOnlyWhenBelowTheCutoff) {
    struct Case {
        std::optional<QString> scrollId;
        std::optional<QString> lastReadId;
        std::optional<QString> expected;
    };
    // 200 statuses; without a usable position the cutoff is id 100 (the 101st newest).
    const Case cases[] = {
        {std::nullopt, QStringLiteral("5"), QStringLiteral("100")},
        {std::nullopt, QStringLiteral("150"), QStringLiteral("150")},
        {std::nullopt, QStringLiteral("unread"), QStringLiteral("unread")},
        {std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("180"), QStringLiteral("99"), QStringLiteral("130")}, // 20 newer + 50: cutoff 130
    };
    for (const Case& c : cases) {
        // With the old columns gone, the column added for this case is the one at index 0 that the
        // check below reads.
        write([&] {
            realm->removeCascading(realm->objects(QStringLiteral("HomeTimeline")));
            store::List columns = account().columns().list();
            realm->removeCascading(columns.asResults());
        });
        const HomeTimeline timeline = home();
        fill(timeline, 200);
        const Column column = addColumn(ColumnType::plain(ColumnType::Kind::hometimeline), c.scrollId, c.lastReadId);
        trim();
        realm->refresh();
        EXPECT_EQ(account().columns().at(0).lastReadId(), c.expected);
    }
}

TEST_F(TrimTest, ListTimelinesUseTheFirstColumnOfTheirListAndTheLikesAreLeftAlone) {
    TwitterListTimeline listTimeline;
    write([&] {
        realm->add(TwitterListTimeline::make(kAccount, QStringLiteral("77")).object());
        // Same list id under another account: trimming account 1 must leave it at its 300
        // statuses, although 101 would be the limit without a position.
        realm->add(TwitterListTimeline::make(QStringLiteral("other"), QStringLiteral("77")).object());
        realm->add(LikesTimeline::make(kAccount).object());
    });
    listTimeline = TwitterListTimeline::find(*realm, kAccount, QStringLiteral("77"));
    const TwitterListTimeline othersTimeline =
        TwitterListTimeline::find(*realm, QStringLiteral("other"), QStringLiteral("77"));
    const LikesTimeline likes = LikesTimeline::find(*realm, kAccount);
    // Separate id ranges keep the statuses of the three timelines apart.
    fill(listTimeline, 1000);
    fill(othersTimeline, 300, 5000);
    fill(likes, 300, 9000);
    // A media column of the list comes first and does not count; of two list columns the first
    // gives the position (400 newer), not the second (10 newer).
    addColumn(ColumnType::ofMediaTimeline(MediaTimeline::ofList(listWithId(QStringLiteral("77")))),
              QStringLiteral("995"));
    // 1000 statuses with 400 newer than 600 leave 400 + 50 + 1 = 451. Taking the media column
    // would leave 56 and taking the second list column 61, so the count tells which one was used.
    addColumn(ColumnType::ofList(listWithId(QStringLiteral("77"))), QStringLiteral("600"));
    addColumn(ColumnType::ofList(listWithId(QStringLiteral("77"))), QStringLiteral("990"));
    trim();
    realm->refresh();
    EXPECT_EQ(listTimeline.statuses().count(), 451);
    EXPECT_EQ(othersTimeline.statuses().count(), 300);
    EXPECT_EQ(likes.statuses().count(), 300);
}

TEST_F(TrimTest, RunsAtMostOnceAnHourInEitherDirectionAndAlwaysEndsItsTask) {
    nuvra::platform::ManualScheduler clock;
    nuvra::platform::ScopedScheduler useClock(clock);
    const double start = double(clock.now().toMSecsSinceEpoch()) / 1000.0;
    struct Case {
        const char* name;
        // Seconds, like the stored stamp, and relative to start. No value means the key is
        // removed, which is treated like a stored zero.
        std::optional<double> lastTrim;
        bool trims;
    };
    const Case cases[] = {
        {"never trimmed", std::nullopt, true},           {"stored zero", 0.0, true},
        {"30 minutes ago", start - 1800, false},         {"two hours ago", start - 7200, true},
        {"two hours in the future", start + 7200, true}, {"30 minutes in the future", start + 1800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write([&] { realm->removeCascading(realm->objects(QStringLiteral("HomeTimeline"))); });
        const HomeTimeline timeline = home();
        fill(timeline, 150);
        if (c.lastTrim)
            nuvra::platform::UserDefaults::standard().setValue(DataTrim::kLastDataTrimKey, *c.lastTrim);
        else
            nuvra::platform::UserDefaults::standard().remove(DataTrim::kLastDataTrimKey);

        // The completion callback may run on another thread, hence the atomic flag and the waitFor
        // below.
        std::atomic<bool> finished = false;
        DataTrim::scheduleDataTrim([&finished] { finished = true; });
        // The background task is already held while the delay is still running, before any
        // trimming.
        EXPECT_TRUE(nuvra::platform::BackgroundTasks::runningNames().contains(QStringLiteral("data-trim-task")));
        // Every case advances the clock by a second, so the time is put back to start, from which
        // the stamps in the table are counted.
        clock.setNow(QDateTime::fromMSecsSinceEpoch(qint64(start * 1000), Qt::UTC));
        // 999 ms must not be enough and one more must be, which pins the delay to exactly one
        // second.
        clock.advance(999ms);
        EXPECT_FALSE(finished.load());
        clock.advance(1ms);
        ASSERT_TRUE(waitFor([&] { return finished.load(); }));
        const double now = double(clock.now().toMSecsSinceEpoch()) / 1000.0;
        realm->refresh();
        EXPECT_EQ(timeline.statuses().count(), c.trims ? 101 : 150);
        // A skipped trim must leave the old stamp alone; writing it anyway would push the next
        // trim further away each time.
        EXPECT_EQ(nuvra::platform::UserDefaults::standard().doubleValue(DataTrim::kLastDataTrimKey).value_or(0),
                  c.trims ? now : c.lastTrim.value_or(0));
        // Checked for the skipped cases too: the task ends whether or not anything was trimmed.
        EXPECT_FALSE(nuvra::platform::BackgroundTasks::runningNames().contains(QStringLiteral("data-trim-task")));
    }
}

// Status 1 retweets 2, which quotes 3, so the deletion has to follow two levels of nesting and
// take the authors and entities at each one. The bookmark that held the status is not deleted with
// it.
TEST_F(TrimTest, DeletingOneStatusTakesItsNestedStatusesAlong) {
    write([&] {
        Status status = makeStatus(kAccount, 1);
        Status retweeted = makeStatus(kAccount, 2, QStringLiteral("30"));
        retweeted.setQuotedStatus(makeStatus(kAccount, 3, QStringLiteral("31")));
        status.setRetweetedStatus(retweeted);
        realm->add(Bookmark::ofStatus(kAccount, status).object());
    });
    ASSERT_EQ(count(QStringLiteral("Status")), 3);
    write(
        [&] { DataTrim::deleteStatus(Bookmark(realm->objects(QStringLiteral("Bookmark")).first()).status(), *realm); });
    // A null status is accepted, and the bookmark must still be there afterwards.
    write([&] { DataTrim::deleteStatus(Status(), *realm); });
    for (const char* cls : {"Status", "User", "UrlEntity", "HashtagEntity", "MediaEntity", "VideoEntityVariant"})
        EXPECT_EQ(count(QString::fromLatin1(cls)), 0) << cls;
    EXPECT_EQ(count(QStringLiteral("Bookmark")), 1);
}
