/*
 * Runs one store file from several threads at once and checks which handle a thread gets, what a
 * snapshot shows before and after another thread's commit, how writers queue, and when a class's
 * change mark moves. The fixture's config and realm are shared by the tests; realm stays with the
 * test's own thread, so a worker opens its own handle from config. Because realm keeps its
 * snapshot, a test refreshes it or begins a write before looking there for a worker's commit.
 * Workers are waited for before the values they stored are compared.
 */
#include "StoreFixture.h"
#include "store/ChangeMarks.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>

using namespace storetest;

namespace {

class ThreadsTest : public StoreTest {
protected:
    // Blocks until f has finished on its new thread, so f may capture the caller's locals by
    // reference and the caller may read them without a lock afterwards.
    template <class F>
    static void runThread(F&& f) {
        std::unique_ptr<QThread> t(QThread::create(std::forward<F>(f)));
        t->start();
        t->wait();
    }
};

TEST_F(ThreadsTest, OneSharedHandlePerThread) {
    RealmRef again = Realm::open(config);
    EXPECT_EQ(again.get(), realm.get());
    Realm* other = nullptr;
    runThread([&] {
        RealmRef r = Realm::open(config);
        other = r.get();
        EXPECT_EQ(Realm::open(config).get(), r.get());
    });
    // Only the addresses are compared: r, which held the other handle, went out of scope with its
    // thread's lambda.
    EXPECT_NE(other, realm.get());
}

TEST_F(ThreadsTest, AHandleOpenedInsideAWriteSeesItsChanges) {
    // What safeWrite returns tests true on failure, hence the ASSERT_FALSE around the writes.
    ASSERT_FALSE(realm->safeWrite([&] {
        realm->add(makeStatus(QStringLiteral("a"), 1, QStringLiteral("uncommitted")));
        RealmRef inner = Realm::open(config);
        EXPECT_TRUE(inner->isInWriteTransaction());
        EXPECT_EQ(inner->objects(QStringLiteral("Status")).filter(QStringLiteral("text == 'uncommitted'")).count(), 1);
        // Another thread does not see it until the commit.
        runThread([&] {
            // The write is still open here and runThread waits inside it, so a reader that had to
            // wait for the writer would hang the test.
            RealmRef r = Realm::open(config);
            EXPECT_EQ(r->objects(QStringLiteral("Status")).count(), 0);
        });
    }));
    runThread([&] {
        RealmRef r = Realm::open(config);
        EXPECT_EQ(r->objects(QStringLiteral("Status")).count(), 1);
    });
}

TEST_F(ThreadsTest, ObjectsStayOnTheirThreadAndAreReQueriedById) {
    Object status;
    ASSERT_FALSE(
        realm->safeWrite([&] { status = realm->add(makeStatus(QStringLiteral("a"), 1, QStringLiteral("here"))); }));
    // A row id is a plain number, so it can be handed to another thread where the object itself
    // cannot.
    const qint64 row = status.rowId();
    // The refused read gives an empty string; starting from "unset" shows that the read really
    // took place.
    QString seenDirectly = QStringLiteral("unset"), seenByRow;
    runThread([&] {
        seenDirectly = status.string(u"text"); // refused: another thread's object
        RealmRef r = Realm::open(config);
        seenByRow = r->objectAtRow(QStringLiteral("Status"), row).string(u"text");
    });
    EXPECT_EQ(seenDirectly, QString());
    EXPECT_EQ(seenByRow, QStringLiteral("here"));
}

TEST_F(ThreadsTest, BeginningAWriteMovesToTheNewestState) {
    Results all = realm->objects(QStringLiteral("Status"));
    // Counting now fixes realm on the empty state before the worker commits.
    EXPECT_EQ(all.count(), 0);
    runThread([&] {
        RealmRef r = Realm::open(config);
        r->safeWrite([&] { r->add(makeStatus(QStringLiteral("a"), 1, QString())); });
    });
    // The same Results goes from 0 to 1 without a refresh, because beginning the write moved its
    // handle forward.
    ASSERT_FALSE(realm->safeWrite([&] { EXPECT_EQ(all.count(), 1); }));
}

TEST_F(ThreadsTest, WritersTakeTurns) {
    constexpr int kThreads = 4, kWrites = 25;
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the thread runs; the rest
        // outlives the threads, which are waited for below.
        threads.emplace_back(QThread::create([&, t] {
            RealmRef r = Realm::open(config);
            for (int i = 0; i < kWrites; ++i) {
                // Read-modify-write of one counter: lost updates would show as a smaller total.
                if (r->safeWrite([&] {
                        // Each write names the same key, so the Modified policy has to hand back
                        // the one existing timeline with its list intact.
                        Object timeline = r->create(QStringLiteral("Timeline"),
                                                    {{QStringLiteral("accountId"), QStringLiteral("counter")}},
                                                    UpdatePolicy::Modified);
                        // The numbers stay distinct while i is below 1000 (thread 2's write 7
                        // gives 2007), so a total under 4 * 25 = 100 means a lost append.
                        timeline.list(u"statuses").append(makeStatus(QStringLiteral("a"), t * 1000 + i, QString()));
                    }))
                    ++failures;
            }
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    EXPECT_EQ(failures.load(), 0);
    realm->refresh();
    EXPECT_EQ(realm->object(QStringLiteral("Timeline"), QStringLiteral("counter")).list(u"statuses").count(),
              kThreads * kWrites);
}

TEST_F(ThreadsTest, ResultsSharedBetweenHandlesMatchEachSnapshot) {
    // Readers on other threads evaluate the same distinct list while a writer grows it: every
    // evaluation must agree with the list as that reader's snapshot holds it.
    realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("s"));
    std::atomic<bool> writing{true};
    std::atomic<int> mismatches{0}, reads{0};
    std::unique_ptr<QThread> writer(QThread::create([&] {
        RealmRef r = Realm::open(config);
        // Inserting at the front puts the newest first: after three writes the list reads 2, 1, 0,
        // so the first number is the member count less one.
        for (int i = 0; i < 60; ++i)
            r->safeWrite([&] {
                r->object(QStringLiteral("Timeline"), QStringLiteral("s"))
                    .list(u"statuses")
                    .insert(0, makeStatus(QStringLiteral("s"), i, QString()));
            });
        // Ends the readers' loops; each finishes the pass it is in.
        writing = false;
    }));
    std::vector<std::unique_ptr<QThread>> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back(QThread::create([&] {
            while (writing) {
                RealmRef r = Realm::open(config);
                Object timeline = r->object(QStringLiteral("Timeline"), QStringLiteral("s"));
                // The plain count and the distinct one come from the same handle, so they must
                // agree even if the writer commits between them.
                const qsizetype members = timeline.list(u"statuses").count();
                const Results rows = timeline.list(u"statuses").asResults().distinct({QStringLiteral("id")});
                // With 5 members the first must be number 4; an empty list has no first row to
                // check.
                if (rows.count() != members || (members > 0 && rows.first().integer(u"idValue") != members - 1))
                    ++mismatches;
                ++reads;
            }
        }));
        readers.back()->start();
    }
    writer->start();
    writer->wait();
    for (auto& t : readers)
        t->wait();
    EXPECT_EQ(mismatches.load(), 0);
    // Without a single read, zero mismatches would prove nothing.
    EXPECT_GT(reads.load(), 0);
}

// What was made of some classes' objects may be kept while their mark stays: a commit that adds,
// changes or deletes one of them moves it, a commit of other classes does not, and a snapshot
// older than their newest change, or a write that changed them, has none.
TEST_F(ThreadsTest, ChangeMarksMoveWithTheCommitsOfTheirClasses) {
    const QList<ClassRef> accounts{cls(QStringLiteral("Account"))};
    // Asks afresh on each call, so the answer follows realm's current snapshot or open write.
    const auto mark = [&] { return changeMark(*realm, accounts); };
    const std::optional<ChangeMark> start = mark();
    ASSERT_TRUE(start);
    ASSERT_FALSE(realm->safeWrite([&] { realm->add(makeStatus(QStringLiteral("a"), 1, QStringLiteral("other"))); }));
    EXPECT_EQ(mark(), start);

    Object account;
    ASSERT_FALSE(realm->safeWrite([&] {
        account = realm->create(QStringLiteral("Account"), {{QStringLiteral("id"), QStringLiteral("1")}});
    }));
    const std::optional<ChangeMark> added = mark();
    ASSERT_TRUE(added);
    EXPECT_NE(added, start);
    ASSERT_FALSE(realm->safeWrite([&] { account.setValue(u"screenName", QStringLiteral("one")); }));
    const std::optional<ChangeMark> changed = mark();
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, added);
    ASSERT_FALSE(realm->safeWrite([&] {
        // An open write alone leaves the mark standing; it goes once the write touches an Account.
        EXPECT_EQ(mark(), changed);
        realm->remove(account);
        EXPECT_EQ(mark(), std::nullopt);
    }));
    const std::optional<ChangeMark> removed = mark();
    ASSERT_TRUE(removed);
    EXPECT_NE(removed, changed);

    EXPECT_EQ(realm->objects(QStringLiteral("Account")).count(), 0); // a snapshot, kept until a refresh
    runThread([&] {
        RealmRef r = Realm::open(config);
        EXPECT_FALSE(r->safeWrite([&] {
            r->create(QStringLiteral("Account"), {{QStringLiteral("id"), QStringLiteral("2")}});
        }));
    });
    // realm still shows the state before the other thread's Account, so it has no mark until the
    // refresh.
    EXPECT_EQ(mark(), std::nullopt);
    realm->refresh();
    const std::optional<ChangeMark> elsewhere = mark();
    ASSERT_TRUE(elsewhere);
    EXPECT_NE(elsewhere, removed);
    EXPECT_EQ(realm->objects(QStringLiteral("Account")).count(), 1);
    EXPECT_EQ(mark(), elsewhere);

    // A class the store does not hold has no mark; another file's marks are its own.
    EXPECT_EQ(changeMark(*realm, {nullptr}), std::nullopt);
    Configuration second = config;
    second.path = dir.filePath(QStringLiteral("second.realm"));
    const RealmRef other = Realm::open(second);
    ASSERT_TRUE(other);
    const std::optional<ChangeMark> otherStart = changeMark(*other, accounts);
    ASSERT_TRUE(otherStart);
    // The commit numbers are equal, so the marks must differ in something other than commit.
    EXPECT_EQ(otherStart->commit, start->commit);
    EXPECT_NE(otherStart, start);
}

TEST_F(ThreadsTest, GetOrCreateKeepsTheObjectARacingThreadCreated) {
    // Thread A creates the object inside a write and holds the write open; thread B looks it up
    // (not there yet), then waits for A's write and must find and keep A's object.
    QSemaphore aInWrite, bLookedUp;
    // Different starting values, so the comparison below fails if neither thread stored its row.
    qint64 rowA = -1, rowB = -2;
    QString nameB;
    std::unique_ptr<QThread> a(QThread::create([&] {
        RealmRef r = Realm::open(config);
        r->safeWrite([&] {
            Object acc =
                r->create(QStringLiteral("Account"), {{QStringLiteral("id"), QStringLiteral("k")},
                                                      {QStringLiteral("screenName"), QStringLiteral("from A")}});
            rowA = acc.rowId();
            aInWrite.release();
            // Gives up after 200 ms, so A still commits if B's lookup gives no signal.
            bLookedUp.tryAcquire(1, 200);
            QThread::msleep(50); // holds the write open while B's getOrCreate meets it
        });
    }));
    std::unique_ptr<QThread> b(QThread::create([&] {
        aInWrite.acquire();
        RealmRef r = Realm::open(config);
        // This lookup settles B on a state without the key, which getOrCreate must then get past.
        EXPECT_TRUE(r->object(QStringLiteral("Account"), QStringLiteral("k")).isNull());
        bLookedUp.release();
        StoreError error;
        Object acc = r->getOrCreate(QStringLiteral("Account"), QStringLiteral("k"), &error);
        EXPECT_FALSE(acc.isNull()) << error.message.toStdString();
        rowB = acc.rowId();
        nameB = acc.string(u"screenName");
    }));
    a->start();
    b->start();
    a->wait();
    b->wait();
    EXPECT_EQ(rowA, rowB);
    EXPECT_EQ(nameB, QStringLiteral("from A"));
    realm->refresh();
    EXPECT_EQ(realm->objects(QStringLiteral("Account")).count(), 1);

    // Many keys raced from two threads: one object each, both threads agree.
    constexpr int kKeys = 100;
    // Each thread fills only its own vector, so no lock is needed.
    std::vector<qint64> rows[2];
    std::unique_ptr<QThread> racers[2];
    for (int t = 0; t < 2; ++t) {
        racers[t].reset(QThread::create([&, t] {
            RealmRef r = Realm::open(config);
            for (int k = 0; k < kKeys; ++k)
                rows[t].push_back(r->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("key%1").arg(k)).rowId());
        }));
    }
    racers[0]->start();
    racers[1]->start();
    racers[0]->wait();
    racers[1]->wait();
    // Both threads ask for the keys in the same order, so equal vectors mean the same row for each
    // key.
    EXPECT_EQ(rows[0], rows[1]);
    realm->refresh();
    EXPECT_EQ(realm->objects(QStringLiteral("Timeline")).count(), kKeys);
}

} // namespace
