#include "StoreFixture.h"
#include "store/RealmPrivate.h"
#include "store/TrackerBuilds.h"
#include "platform/ThreadPools.h"

#include <QThread>
#include <QWriteLocker>

using namespace storetest;

namespace {

struct Recorder {
    std::vector<CollectionChange> changes;
    std::function<void(const CollectionChange&)> callback() {
        return [this](const CollectionChange& c) { changes.push_back(c); };
    }
};

class NotificationsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("acc"));
        ASSERT_FALSE(realm->safeWrite([&] {
            for (int i = 5; i >= 1; --i)
                timeline.list(u"statuses").append(makeStatus(QStringLiteral("acc"), i, QStringLiteral("s%1").arg(i)));
        }));
        statuses = timeline.list(u"statuses").asResults().distinct({QStringLiteral("id")});
    }

    // Writes on another thread, as the refresh engines do.
    void writeElsewhere(const std::function<void(Realm&)>& work) {
        std::unique_ptr<QThread> t(QThread::create([this, work] {
            RealmRef r = Realm::open(config);
            ASSERT_TRUE(r);
            EXPECT_FALSE(r->safeWrite([&] { work(*r); }));
        }));
        t->start();
        t->wait();
    }

    // A newer status put at the top of the timeline, by another thread.
    void insertOnTopElsewhere(int id) {
        writeElsewhere([id](Realm& r) {
            r.object(QStringLiteral("Timeline"), QStringLiteral("acc"))
                .list(u"statuses")
                .insert(0, makeStatus(QStringLiteral("acc"), id, QString()));
        });
    }

    Object timeline;
    Results statuses;
};

TEST_F(NotificationsTest, InitialThenInsertAtTopAppendDeleteAndModify) {
    Recorder rec;
    NotificationToken token = statuses.observe(rec.callback());
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 1; }));
    EXPECT_EQ(rec.changes[0].kind, CollectionChange::Kind::Initial);
    EXPECT_EQ(statuses.count(), 5);

    // A refresh puts newer statuses at the top, on another thread.
    writeElsewhere([](Realm& r) {
        Object t = r.object(QStringLiteral("Timeline"), QStringLiteral("acc"));
        t.list(u"statuses")
            .insert(0, std::vector<Object>{makeStatus(QStringLiteral("acc"), 7, QString()),
                                           makeStatus(QStringLiteral("acc"), 6, QString())});
    });
    EXPECT_EQ(statuses.count(), 5); // the main thread's snapshot moves only with the notification
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 2; }));
    EXPECT_EQ(rec.changes[1].kind, CollectionChange::Kind::Update);
    EXPECT_EQ(rec.changes[1].insertions, (QList<int>{0, 1}));
    EXPECT_TRUE(rec.changes[1].deletions.isEmpty());
    EXPECT_TRUE(rec.changes[1].modifications.isEmpty());
    EXPECT_EQ(ids(statuses), (QStringList{"7", "6", "5", "4", "3", "2", "1"}));

    // Loading older statuses appends them.
    writeElsewhere([](Realm& r) {
        Object t = r.object(QStringLiteral("Timeline"), QStringLiteral("acc"));
        t.list(u"statuses").append(makeStatus(QStringLiteral("acc"), 0, QString()));
    });
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 3; }));
    EXPECT_EQ(rec.changes[2].insertions, QList<int>{7});

    // A deleted status leaves the list.
    writeElsewhere([](Realm& r) { r.remove(r.objects(QStringLiteral("Status")).filter(QStringLiteral("id == '4'"))); });
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 4; }));
    EXPECT_EQ(rec.changes[3].deletions, QList<int>{3});
    EXPECT_TRUE(rec.changes[3].insertions.isEmpty());

    // A change to a status's author is a change of the row that shows it.
    writeElsewhere([](Realm& r) {
        Object s = r.objects(QStringLiteral("Status")).filter(QStringLiteral("id == '2'")).first();
        s.link(u"user").setValue(u"name", QStringLiteral("Renamed"));
    });
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 5; }));
    EXPECT_EQ(rec.changes[4].modifications, QList<int>{4});
    EXPECT_EQ(rec.changes[4].modificationsNew, QList<int>{4});
    EXPECT_TRUE(rec.changes[4].insertions.isEmpty() && rec.changes[4].deletions.isEmpty());
    EXPECT_EQ(statuses.at(4).link(u"user").string(u"name"), QStringLiteral("Renamed"));

    // So is a change to its retweeted status's author.
    ASSERT_FALSE(realm->safeWrite([&] {
        statuses.at(1).setLink(u"retweetedStatus", makeStatus(QStringLiteral("acc"), 60, QStringLiteral("inner")));
    }));
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 6; }));
    EXPECT_EQ(rec.changes[5].modifications, QList<int>{1});
    writeElsewhere([](Realm& r) {
        r.objects(QStringLiteral("User"))
            .filter(QStringLiteral("id == 'u60'"))
            .first()
            .setValue(u"name", QStringLiteral("Inner"));
    });
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 7; }));
    EXPECT_EQ(rec.changes[6].modifications, QList<int>{1});

    // An explicit refresh delivers at once.
    writeElsewhere(
        [](Realm& r) { r.object(QStringLiteral("Timeline"), QStringLiteral("acc")).list(u"statuses").remove(0); });
    realm->refresh();
    ASSERT_EQ(rec.changes.size(), 8u);
    EXPECT_EQ(rec.changes[7].deletions, QList<int>{0});

    // A write that changes nothing the result shows delivers nothing.
    writeElsewhere([](Realm& r) { r.add(makeStatus(QStringLiteral("other"), 99, QString())); });
    spin();
    EXPECT_EQ(rec.changes.size(), 8u);
}

TEST_F(NotificationsTest, FilteredResultsFollowTheirPredicate) {
    Results liked = realm->objects(QStringLiteral("Status"))
                        .filter(QStringLiteral("likedByMe == YES"))
                        .sorted(QStringLiteral("idValue"));
    Recorder rec;
    NotificationToken token = liked.observe(rec.callback());
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 1; }));
    EXPECT_EQ(liked.count(), 0);
    ASSERT_FALSE(realm->safeWrite([&] {
        realm->objects(QStringLiteral("Status"))
            .filter(QStringLiteral("idValue >= 4"))
            .setValue(QStringLiteral("likedByMe"), true);
    }));
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 2; }));
    EXPECT_EQ(rec.changes[1].insertions, (QList<int>{0, 1}));
    ASSERT_FALSE(realm->safeWrite([&] { liked.first().setValue(u"likedByMe", false); }));
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 3; }));
    EXPECT_EQ(rec.changes[2].deletions, QList<int>{0});
    EXPECT_EQ(ids(liked), QStringList{"5"});
}

TEST_F(NotificationsTest, TokensLeftOutOfACommit) {
    Recorder mine, other;
    NotificationToken myToken = statuses.observe(mine.callback());
    NotificationToken otherToken = timeline.list(u"statuses").observe(other.callback());
    ASSERT_TRUE(spinUntil([&] { return mine.changes.size() == 1 && other.changes.size() == 1; }));

    // The screen's own write skips its own observer but not the other one.
    ASSERT_FALSE(
        realm->safeWrite(TokenList{&myToken}, [&] { statuses.at(0).setValue(u"text", QStringLiteral("edited")); }));
    ASSERT_TRUE(spinUntil([&] { return other.changes.size() == 2; }));
    spin();
    EXPECT_EQ(mine.changes.size(), 1u);
    EXPECT_EQ(other.changes[1].modifications, QList<int>{0});

    // No tokens: everybody hears of it.
    ASSERT_FALSE(realm->safeWrite(TokenList{}, [&] { statuses.at(1).setValue(u"text", QStringLiteral("edited")); }));
    ASSERT_TRUE(spinUntil([&] { return mine.changes.size() == 2 && other.changes.size() == 3; }));
    EXPECT_EQ(mine.changes[1].modifications, QList<int>{1});

    // An invalidated token ends the observation.
    myToken.invalidate();
    ASSERT_FALSE(realm->safeWrite([&] { statuses.at(2).setValue(u"text", QStringLiteral("edited")); }));
    ASSERT_TRUE(spinUntil([&] { return other.changes.size() == 4; }));
    EXPECT_EQ(mine.changes.size(), 2u);
}

TEST_F(NotificationsTest, ObjectObservation) {
    Object status = statuses.at(0);
    std::vector<ObjectChange> changes;
    NotificationToken token = status.observe([&](const ObjectChange& c) { changes.push_back(c); });
    ASSERT_FALSE(realm->safeWrite([&] { status.setValue(u"likeCount", 12); }));
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(changes[0].kind, ObjectChange::Kind::Change);
    EXPECT_EQ(changes[0].properties, QStringList{QStringLiteral("likeCount")});
    writeElsewhere([](Realm& r) {
        r.objects(QStringLiteral("Status"))
            .filter(QStringLiteral("id == '5'"))
            .first()
            .link(u"user")
            .setValue(u"name", QStringLiteral("N"));
    });
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes[1].properties, QStringList{QStringLiteral("user")});
    writeElsewhere([](Realm& r) { r.remove(r.objects(QStringLiteral("Status")).filter(QStringLiteral("id == '5'"))); });
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 3; }));
    EXPECT_EQ(changes[2].kind, ObjectChange::Kind::Deleted);
}

TEST_F(NotificationsTest, AnObserverMayWriteFromItsCallback) {
    Recorder rec;
    MaybeError innerError = StoreError{};
    NotificationToken token;
    token = statuses.observe([&](const CollectionChange& c) {
        rec.changes.push_back(c);
        if (c.kind == CollectionChange::Kind::Update && rec.changes.size() == 2)
            innerError = realm->safeWrite(TokenList{&token},
                                          [&] { timeline.setValue(u"lastUpdate", QDateTime::currentDateTimeUtc()); });
    });
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 1; }));
    writeElsewhere([](Realm& r) { r.objects(QStringLiteral("Status")).first().setValue(u"likeCount", 3); });
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 2; }));
    EXPECT_FALSE(innerError);
    EXPECT_TRUE(timeline.value(u"lastUpdate").isValid());
}

TEST_F(NotificationsTest, ManyCommitsBeforeTheEventLoopRunsArriveAsOneChange) {
    Recorder rec;
    NotificationToken token = statuses.observe(rec.callback());
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 1; }));
    for (int i = 10; i < 13; ++i)
        writeElsewhere([i](Realm& r) {
            r.object(QStringLiteral("Timeline"), QStringLiteral("acc"))
                .list(u"statuses")
                .insert(0, makeStatus(QStringLiteral("acc"), i, QString()));
        });
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() >= 2; }));
    spin();
    ASSERT_EQ(rec.changes.size(), 2u);
    EXPECT_EQ(rec.changes[1].insertions, (QList<int>{0, 1, 2}));
}

// A delivery that finds another thread's commit still finishing cannot tell which of the two
// snapshots it reads. The main thread does not wait for that commit: it goes on with its own work
// and delivers at a later turn of its loop, once the commit is done.
TEST_F(NotificationsTest, TheMainThreadGoesOnWhileAnotherThreadsCommitFinishes) {
    Recorder rec;
    NotificationToken token = statuses.observe(rec.callback());
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 1; }));
    insertOnTopElsewhere(6);
    Core& core = *realm->d_()->core;
    core.started.fetch_add(1); // a commit under way on another thread
    std::optional<size_t> changesSeenByOwnWork;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            changesSeenByOwnWork = rec.changes.size();
            core.finished.store(core.started.load());
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 2; }));
    EXPECT_EQ(changesSeenByOwnWork, 1u);
    EXPECT_EQ(rec.changes[1].insertions, QList<int>{0});
    EXPECT_EQ(statuses.count(), 6);
}

// A long result observed with its first rows ahead shows them at the loop's first turn, while the
// worker still reads it whole; the whole comes next as a second Initial, and is followed from there.
TEST_F(NotificationsTest, FirstRowsAheadComeBeforeTheWholeResultThenItsChanges) {
    ASSERT_FALSE(realm->safeWrite([&] {
        for (int i = 6; i <= 100; ++i)
            timeline.list(u"statuses").insert(0, makeStatus(QStringLiteral("acc"), i, QString()));
    }));
    QWriteLocker workersHeld(&trackerBuildsGate());
    Recorder rec;
    NotificationToken token = statuses.observe(rec.callback(), FirstDelivery::firstRowsAhead);
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 1; }));
    spin();
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].kind, CollectionChange::Kind::Initial);
    EXPECT_TRUE(rec.changes[0].firstRowsOnly);
    const std::vector<qint64> firstRows = statuses.rowIdsRead();
    ASSERT_EQ(firstRows.size(), 32u);
    EXPECT_EQ(statuses.at(0).value(u"id").toString(), QStringLiteral("100"));
    EXPECT_EQ(statuses.at(31).value(u"id").toString(), QStringLiteral("69"));

    workersHeld.unlock();
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 2; }));
    EXPECT_EQ(rec.changes[1].kind, CollectionChange::Kind::Initial);
    EXPECT_FALSE(rec.changes[1].firstRowsOnly);
    ASSERT_EQ(statuses.count(), 100);
    EXPECT_TRUE(std::equal(firstRows.begin(), firstRows.end(), statuses.rowIds().begin()));

    insertOnTopElsewhere(101);
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 3; }));
    EXPECT_EQ(rec.changes[2].kind, CollectionChange::Kind::Update);
    EXPECT_EQ(rec.changes[2].insertions, QList<int>{0});
    EXPECT_EQ(statuses.count(), 101);
}

// Held with the launch's deferred work, the worker's read of the whole has not started when this
// thread moves to a newer commit: the delivery reads the whole itself rather than wait for a build
// that starts only once this thread's own work is done. Released, the build finds nothing to do.
TEST_F(NotificationsTest, AHeldWholeReadIsNotWaitedForByADeliveryBeforeItStarts) {
    ASSERT_FALSE(realm->safeWrite([&] {
        for (int i = 6; i <= 100; ++i)
            timeline.list(u"statuses").insert(0, makeStatus(QStringLiteral("acc"), i, QString()));
    }));
    nuvra::platform::Hold held = nuvra::platform::holdDeferredPoolWork();
    Recorder rec;
    NotificationToken token = statuses.observe(rec.callback(), FirstDelivery::firstRowsAhead);
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 1; }));
    EXPECT_TRUE(rec.changes[0].firstRowsOnly);

    insertOnTopElsewhere(101);
    realm->refresh(); // waited for the held build for ever before
    ASSERT_EQ(rec.changes.size(), 2u);
    EXPECT_FALSE(rec.changes[1].firstRowsOnly);
    EXPECT_EQ(statuses.count(), 101);
    EXPECT_EQ(statuses.at(0).value(u"id").toString(), QStringLiteral("101"));

    held.release();
    spin();
    EXPECT_EQ(rec.changes.size(), 2u);
    insertOnTopElsewhere(102);
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 3; }));
    EXPECT_EQ(rec.changes[2].insertions, QList<int>{0});
    EXPECT_EQ(statuses.count(), 102);
}

// A result no longer than its first rows is read whole on the spot: one Initial, and the later
// commits are delivered as changes of it.
TEST_F(NotificationsTest, AShortResultObservedWithFirstRowsAheadComesWholeAtOnce) {
    QWriteLocker workersHeld(&trackerBuildsGate());
    Recorder rec;
    NotificationToken token = statuses.observe(rec.callback(), FirstDelivery::firstRowsAhead);
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 1; }));
    EXPECT_EQ(rec.changes[0].kind, CollectionChange::Kind::Initial);
    EXPECT_FALSE(rec.changes[0].firstRowsOnly);
    EXPECT_EQ(statuses.count(), 5);
    workersHeld.unlock();
    spin();
    EXPECT_EQ(rec.changes.size(), 1u);

    insertOnTopElsewhere(6);
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() == 2; }));
    EXPECT_EQ(rec.changes[1].insertions, QList<int>{0});
    EXPECT_EQ(ids(statuses), (QStringList{"6", "5", "4", "3", "2", "1"}));
}

} // namespace
