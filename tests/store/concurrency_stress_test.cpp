// A worker thread commits many small writes while the main thread keeps refreshing and running the
// same queries. Evaluated queries are shared between handles, so a result the main thread
// evaluated on an older snapshot must never be served for a newer one: after each commit the
// writer's own handle, and then the main thread, see every committed object.

#include "StoreFixture.h"

#include <QThread>

#include <atomic>
#include <mutex>

using namespace storetest;

namespace {

constexpr int kCommits = 250;
constexpr int kDoomed = kCommits; // statuses made up front; each commit deletes one

const QString kWorker = QStringLiteral("w");
const QString kDoomedAccount = QStringLiteral("doomed");

QString accountKey(int i) {
    return QStringLiteral("w%1").arg(i);
}

// The queries both threads run: the same text and arguments, so they share evaluated results.
Results workerStatuses(const RealmRef& r) {
    return r->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == %@"), {kWorker});
}
Results workerAccounts(const RealmRef& r) {
    return r->objects(QStringLiteral("Account")).filter(QStringLiteral("screenName BEGINSWITH %@"), {kWorker});
}
Results doomedStatuses(const RealmRef& r) {
    return r->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == %@"), {kDoomedAccount});
}

// The first few disagreements, for the failure message.
class Faults {
public:
    void add(const QString& what) {
        std::lock_guard lock(mutex_);
        if (++count_ <= 10)
            text_ += what.toStdString() + '\n';
    }
    int count() const {
        std::lock_guard lock(mutex_);
        return count_;
    }
    std::string text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    int count_ = 0;
    std::string text_;
};

struct ReaderMode {
    const char* name;
    bool observing; // the main handle observes a result, so it moves with its notifications
};

class ConcurrencyStressTest : public StoreTest, public ::testing::WithParamInterface<ReaderMode> {};

TEST_P(ConcurrencyStressTest, EveryCommitIsSeenByTheWriterAndThenByTheMainThread) {
    ASSERT_FALSE(realm->safeWrite([&] {
        for (int i = 0; i < kDoomed; ++i)
            realm->add(makeStatus(kDoomedAccount, 100000 + i, QString()));
    }));

    NotificationToken token;
    const Results observed = workerStatuses(realm);
    qsizetype observedCount = -1;
    if (GetParam().observing) {
        token = observed.observe([&](const CollectionChange&) { observedCount = observed.count(); });
        ASSERT_TRUE(spinUntil([&] { return observedCount == 0; }));
    }

    Faults faults;
    std::atomic<int> committed{0};
    std::atomic<bool> workerDone{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        RealmRef r = Realm::open(config);
        const Results doomed = doomedStatuses(r);
        for (int i = 0; i < kCommits; ++i) {
            const MaybeError error = r->safeWrite([&] {
                r->add(makeStatus(kWorker, i, QStringLiteral("commit %1").arg(i)));
                Object account(cls(QStringLiteral("Account")));
                account.setValue(u"id", accountKey(i));
                account.setValue(u"screenName", accountKey(i));
                r->add(account);
                r->remove(doomed.first());
            });
            if (error) {
                faults.add(QStringLiteral("commit %1 failed: %2").arg(i).arg(error->message));
                break;
            }
            // The writer's own handle, right after its commit.
            const qsizetype statuses = workerStatuses(r).count();
            const qsizetype accounts = workerAccounts(r).count();
            const qsizetype left = doomedStatuses(r).count();
            if (statuses != i + 1 || accounts != i + 1 || left != kDoomed - i - 1 ||
                r->object(QStringLiteral("Account"), accountKey(i)).isNull())
                faults.add(QStringLiteral("writer after commit %1: %2 statuses, %3 accounts, %4 doomed left")
                               .arg(i)
                               .arg(statuses)
                               .arg(accounts)
                               .arg(left));
            committed.store(i + 1);
        }
        workerDone = true;
    }));
    worker->start();

    int rounds = 0;
    while (!workerDone.load()) {
        const int seen = committed.load();
        realm->refresh();
        const qsizetype statuses = workerStatuses(realm).count();
        const qsizetype accounts = workerAccounts(realm).count();
        const qsizetype left = doomedStatuses(realm).count();
        const bool lastFound = seen == 0 || !realm->object(QStringLiteral("Account"), accountKey(seen - 1)).isNull();
        const qsizetype live = observed.count();
        // An observed result is read on the handle's snapshot like any other query.
        if (statuses < seen || accounts < seen || left > kDoomed - seen || !lastFound || live != statuses)
            faults.add(
                QStringLiteral(
                    "main thread after %1 commits: %2 statuses, %3 accounts, %4 doomed left, last %5, observed %6")
                    .arg(seen)
                    .arg(statuses)
                    .arg(accounts)
                    .arg(left)
                    .arg(QLatin1String(lastFound ? "found" : "missing"))
                    .arg(live));
        if (++rounds % 8 == 0)
            QCoreApplication::processEvents();
    }
    worker->wait();

    EXPECT_EQ(faults.count(), 0) << faults.text();
    EXPECT_EQ(committed.load(), kCommits);
    realm->refresh();
    EXPECT_EQ(workerStatuses(realm).count(), kCommits);
    EXPECT_EQ(workerAccounts(realm).count(), kCommits);
    EXPECT_EQ(doomedStatuses(realm).count(), 0);
    if (GetParam().observing) {
        EXPECT_TRUE(spinUntil([&] { return observedCount == kCommits; })) << observedCount;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, ConcurrencyStressTest,
                         ::testing::Values(ReaderMode{"PlainHandle", false}, ReaderMode{"ObservingHandle", true}),
                         [](const ::testing::TestParamInfo<ReaderMode>& info) { return std::string(info.param.name); });

// One handle's values, queries and observed results agree while other threads commit.
class HandleConsistencyTest : public StoreTest {};

TEST_F(HandleConsistencyTest, ValuesReadAfterACommitAgreeWithQueriesWhenAnotherThreadCommitsMeanwhile) {
    Object status;
    ASSERT_FALSE(realm->safeWrite([&] { status = realm->add(makeStatus(QStringLiteral("a"), 1, QString())); }));
    ASSERT_FALSE(realm->safeWrite([&] {
        EXPECT_EQ(status.integer(u"likeCount"), 0); // read inside the write, then written
        status.setValue(u"likeCount", 1);
    }));
    std::unique_ptr<QThread> other(QThread::create([&] {
        RealmRef r = Realm::open(config);
        r->safeWrite([&] { r->objects(QStringLiteral("Status")).setValue(QStringLiteral("likeCount"), 2); });
    }));
    other->start();
    other->wait();
    const qsizetype twos = realm->objects(QStringLiteral("Status")).filter(QStringLiteral("likeCount == 2")).count();
    EXPECT_EQ(status.integer(u"likeCount"), twos == 1 ? 2 : 1) << "a query and a value read from one handle agree";
}

TEST_F(HandleConsistencyTest, AnObservedResultAgreesWithFreshQueriesWhileACommitAwaitsDelivery) {
    const Results observed = realm->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == 'w'"));
    int deliveries = 0;
    NotificationToken token = observed.observe([&](const CollectionChange&) { ++deliveries; });
    ASSERT_TRUE(spinUntil([&] { return deliveries == 1; }));

    const auto commitOnAnotherThread = [&](const std::function<void(const RealmRef&)>& write) {
        std::unique_ptr<QThread> t(QThread::create([&] {
            RealmRef r = Realm::open(config);
            ASSERT_FALSE(r->safeWrite([&] { write(r); }));
        }));
        t->start();
        t->wait();
    };
    // A commit the observed result does not depend on is delivered...
    commitOnAnotherThread([](const RealmRef& r) {
        r->create(QStringLiteral("Account"), {{QStringLiteral("id"), QStringLiteral("k")}});
    });
    realm->refresh();
    // ...then one it depends on is made, and not delivered yet.
    commitOnAnotherThread([](const RealmRef& r) { r->add(makeStatus(QStringLiteral("w"), 1, QString())); });
    const qsizetype fresh = realm->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == 'w'")).count();
    EXPECT_EQ(observed.count(), fresh);
    EXPECT_EQ(realm->objects(QStringLiteral("Account")).count(), 1);
    realm->refresh();
    EXPECT_EQ(observed.count(), 1);
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == 'w'")).count(), 1);
}

TEST_F(HandleConsistencyTest, AnObservationBegunOnAnOldSnapshotCatchesUpWithCommitsMadeBeforeIt) {
    const auto commitOnAnotherThread = [&](const std::function<void(const RealmRef&)>& write) {
        std::unique_ptr<QThread> t(QThread::create([&] {
            RealmRef r = Realm::open(config);
            ASSERT_FALSE(r->safeWrite([&] { write(r); }));
        }));
        t->start();
        t->wait();
    };
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 0); // the handle holds this snapshot
    commitOnAnotherThread([](const RealmRef& r) { r->add(makeStatus(QStringLiteral("w"), 1, QString())); });

    const Results observed = realm->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == 'w'"));
    std::vector<CollectionChange> changes;
    NotificationToken token = observed.observe([&](const CollectionChange& c) { changes.push_back(c); });
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(observed.count(), 0) << "evaluated on the snapshot the handle held";

    // A later commit the result does not depend on moves the handle past the earlier one.
    commitOnAnotherThread([](const RealmRef& r) {
        r->create(QStringLiteral("Account"), {{QStringLiteral("id"), QStringLiteral("k")}});
    });
    realm->refresh();
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == 'w'")).count(), 1);
    EXPECT_EQ(observed.count(), 1);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].insertions, QList<int>{0});
}

} // namespace
