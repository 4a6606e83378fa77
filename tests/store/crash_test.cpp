#include "StoreFixture.h"

#include <gtest/gtest-spi.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <functional>
#include <cstdio>
#include <random>
#include <set>

using namespace storetest;

namespace {

// The writer's transactions. Transaction n adds statusCount(n) rich statuses (ids n * 100 + j, each
// with an author, entities, media and a quoted status) at the top of timeline "t", and an account
// "tx-n" naming how many. Every fourth transaction (n % 4 == 3) also deletes transaction n - 3
// whole, its statuses with everything they own and its account, so deletions are in the stream too.
int statusCount(qint64 n) {
    return n % 6 == 5 ? 12 : 1 + int((n * 7) % 5);
}
bool deletesEarlier(qint64 n) {
    return n % 4 == 3;
}
QString manifestId(qint64 n) {
    return QStringLiteral("tx-%1").arg(n);
}

Configuration crashConfig(const QString& path) {
    return Configuration{path, 1, testClasses(), {}, {}};
}

// The transactions whose account is in the store, with the status count each names.
QMap<qint64, int> storedManifests(Realm& realm) {
    QMap<qint64, int> manifests;
    for (const Object& account : realm.objects(QStringLiteral("Account")))
        manifests.insert(account.string(u"id").mid(3).toLongLong(), account.string(u"screenName").toInt());
    return manifests;
}

// Writes transaction n in one write transaction.
MaybeError writeTransaction(Realm& realm, qint64 n) {
    return realm.safeWrite([&] {
        Object timeline = realm.create(QStringLiteral("Timeline"), {{QStringLiteral("accountId"), QStringLiteral("t")}},
                                       UpdatePolicy::Modified);
        std::vector<Object> page;
        for (int j = 0; j < statusCount(n); ++j)
            page.push_back(makeRichStatus(QStringLiteral("t"), n * 100 + j));
        timeline.list(u"statuses").insert(0, page);
        realm.create(QStringLiteral("Account"), {{QStringLiteral("id"), manifestId(n)},
                                                 {QStringLiteral("screenName"), QString::number(statusCount(n))}});
        if (deletesEarlier(n)) {
            const qint64 gone = n - 3;
            realm.removeCascading(
                realm.objects(QStringLiteral("Status"))
                    .filter(QStringLiteral("idValue >= %@ AND idValue < %@"), {gone * 100, gone * 100 + 100}));
            realm.remove(
                realm.objects(QStringLiteral("Account")).filter(QStringLiteral("id == %@"), {manifestId(gone)}));
        }
    });
}

// The child side: runs only inside the process the crash test starts. Goes on from the last
// transaction in the file and writes until it is killed, printing each id once its commit returned.
TEST(CrashChild, WriteUntilKilled) {
    const QString path = qEnvironmentVariable("NUVRA_STORE_CRASH_PATH");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the crash test's child";
    RealmRef realm = Realm::open(crashConfig(path));
    ASSERT_TRUE(realm);
    const QMap<qint64, int> stored = storedManifests(*realm);
    for (qint64 n = stored.isEmpty() ? 0 : stored.lastKey() + 1;; ++n) {
        const MaybeError error = writeTransaction(*realm, n);
        ASSERT_FALSE(error) << error->message.toStdString();
        std::printf("committed %lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}

// Reads "committed n" lines as they come; a partial last line waits for the rest.
class ReportReader {
public:
    void read(QProcess& child) {
        buffer_ += child.readAllStandardOutput();
        qsizetype nl;
        while ((nl = buffer_.indexOf('\n')) >= 0) {
            const QByteArray line = buffer_.left(nl);
            buffer_.remove(0, nl + 1);
            if (line.startsWith("committed ")) {
                committed.insert(line.mid(10).toLongLong());
                ++lines;
            }
        }
    }
    std::set<qint64> committed; // every transaction any child reported, over all rounds
    int lines = 0;

private:
    QByteArray buffer_;
};

class CrashSafety : public StoreTest {
protected:
    // Checks a copy of the file as the killed writer left it: SQLite finds it sound; every
    // reported transaction is there (or deleted by a later one that is there); nothing of a
    // transaction is there without all of it; nothing is there beyond the last reported one but
    // the one being reported when the kill came.
    // lastInFile, when given, receives the newest transaction the file holds.
    void checkFile(const QString& path, const std::set<qint64>& reported, qint64* lastInFile = nullptr) {
        EXPECT_EQ(integrityCheck(path), QStringLiteral("ok"));
        StoreError error;
        RealmRef r = Realm::open(crashConfig(path), &error);
        ASSERT_TRUE(r) << error.message.toStdString();
        const QMap<qint64, int> manifests = storedManifests(*r);
        const auto present = [&](qint64 n) { return manifests.contains(n); };
        const auto deletedByLater = [&](qint64 n) { return deletesEarlier(n + 3) && present(n + 3); };

        for (const qint64 n : reported)
            EXPECT_TRUE(present(n) || deletedByLater(n)) << "reported transaction " << n << " is missing";
        const qint64 last = manifests.isEmpty() ? -1 : manifests.lastKey();
        if (lastInFile)
            *lastInFile = last;
        const qint64 lastReported = reported.empty() ? -1 : *reported.rbegin();
        EXPECT_LE(last, lastReported + 1);
        qint64 expectedStatuses = 0;
        for (qint64 n = 0; n <= last; ++n) {
            EXPECT_NE(present(n), deletedByLater(n)) << "transaction " << n << " is in the file as it should not be";
            if (present(n)) {
                EXPECT_EQ(manifests.value(n), statusCount(n)) << n;
                expectedStatuses += statusCount(n);
            }
        }

        // Each transaction's statuses, all or none.
        QMap<qint64, int> statusesByTransaction;
        for (const Object& s : r->objects(QStringLiteral("Status")).filter(QStringLiteral("idValue < 1000000")))
            ++statusesByTransaction[s.integer(u"idValue") / 100];
        for (auto it = statusesByTransaction.cbegin(); it != statusesByTransaction.cend(); ++it)
            EXPECT_EQ(it.value(), present(it.key()) ? statusCount(it.key()) : 0) << "torn transaction " << it.key();
        for (auto it = manifests.cbegin(); it != manifests.cend(); ++it)
            EXPECT_EQ(statusesByTransaction.value(it.key()), it.value()) << "torn transaction " << it.key();

        // What the statuses own: nothing left over, nothing missing.
        EXPECT_EQ(r->objects(QStringLiteral("Status")).count(), 2 * expectedStatuses);
        EXPECT_EQ(r->objects(QStringLiteral("User")).count(), 2 * expectedStatuses);
        EXPECT_EQ(r->objects(QStringLiteral("Entity")).count(), 3 * expectedStatuses);
        EXPECT_EQ(r->objects(QStringLiteral("Media")).count(), expectedStatuses);
        EXPECT_EQ(r->objects(QStringLiteral("Variant")).count(), 2 * expectedStatuses);
        const Object timeline = r->object(QStringLiteral("Timeline"), QStringLiteral("t"));
        EXPECT_EQ(timeline.isNull() ? 0 : timeline.list(u"statuses").count(), expectedStatuses);
    }
};

// The file check itself, on files damaged on purpose: each damage must be reported.
TEST_F(CrashSafety, TheFileCheckReportsEachKindOfDamage) {
    realm.reset();
    struct Case {
        const char* what;
        qint64 lastReported;
        std::function<void(Realm&)> damage;
        const char* expectedMessage;
    };
    const auto removeWhere = [](const char* className, const char* predicate, QList<Arg> arguments) {
        return [=](Realm& r) {
            ASSERT_FALSE(r.safeWrite([&] {
                r.remove(r.objects(QString::fromLatin1(className)).filter(QString::fromLatin1(predicate), arguments));
            }));
        };
    };
    const Case cases[] = {
        {"sound file", 5, [](Realm&) {}, nullptr},
        {"a reported transaction lost", 6, [](Realm&) {}, "reported transaction 6 is missing"},
        {"a transaction beyond the last reported", 3, [](Realm&) {}, nullptr},
        {"one status of a transaction lost", 5, removeWhere("Status", "idValue == %@", {100}), "torn transaction 1"},
        {"a transaction's manifest lost", 5, removeWhere("Account", "id == %@", {manifestId(2)}), "torn transaction 2"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("damaged-%1.realm").arg(index++));
        {
            RealmRef r = Realm::open(crashConfig(path));
            ASSERT_TRUE(r);
            for (qint64 n = 0; n <= 5; ++n)
                ASSERT_FALSE(writeTransaction(*r, n));
            c.damage(*r);
        }
        std::set<qint64> reported;
        for (qint64 n = 0; n <= c.lastReported; ++n)
            reported.insert(n);
        testing::TestPartResultArray results;
        {
            testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            checkFile(path, reported);
        }
        const bool sound = c.lastReported == 5 && !c.expectedMessage;
        if (sound) {
            EXPECT_EQ(results.size(), 0);
            continue;
        }
        EXPECT_GT(results.size(), 0) << "the damage went unreported";
        if (c.expectedMessage) {
            bool named = false;
            for (int i = 0; i < results.size(); ++i)
                named = named || std::string(results.GetTestPartResult(i).message()).find(c.expectedMessage) !=
                                     std::string::npos;
            EXPECT_TRUE(named) << "no report names: " << c.expectedMessage;
        }
    }
}

// Kills the writer at random moments, many times over one file: while it starts and recovers the
// file, and in the middle of its stream of transactions. Bounded by rounds and by time.
TEST_F(CrashSafety, AWriterKilledAtRandomMomentsLeavesExactlyItsCommittedTransactions) {
    realm.reset(); // the children own the file
    const QString path = dir.filePath(QStringLiteral("crash.realm"));
    const quint32 seed = qEnvironmentVariableIsSet("NUVRA_CRASH_SEED")
                             ? quint32(qEnvironmentVariableIntValue("NUVRA_CRASH_SEED"))
                             : std::random_device{}();
    SCOPED_TRACE("NUVRA_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    ReportReader reports;
    QElapsedTimer total;
    total.start();
    int round = 0;
    int midStreamKills = 0;
    for (; round < 40 && total.elapsed() < 10000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NUVRA_STORE_CRASH_PATH"), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CrashChild.WriteUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());

        // A quarter of the kills come at any moment from the start (opening, recovering the file),
        // the rest at a random moment after the first commit of this round.
        QElapsedTimer clock;
        clock.start();
        const bool fromStart = random() % 4 == 0;
        const int linesBefore = reports.lines;
        qint64 killAt = fromStart ? qint64(random() % 500) : -1;
        while (child.state() == QProcess::Running && clock.elapsed() < 20000) {
            if (killAt < 0 && reports.lines > linesBefore)
                killAt = clock.elapsed() + qint64(random() % 250);
            if (killAt >= 0 && clock.elapsed() >= killAt)
                break;
            child.waitForReadyRead(int(killAt >= 0 ? std::max<qint64>(1, killAt - clock.elapsed()) : 100));
            reports.read(child);
        }
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        reports.read(child);
        if (reports.lines > linesBefore)
            ++midStreamKills;

        if (!QFile::exists(path))
            continue; // killed before it made the file
        // The check works on a copy: the next child goes on with the file itself.
        const QString copy = dir.filePath(QStringLiteral("check-%1.realm").arg(round));
        ASSERT_TRUE(QFile::copy(path, copy));
        if (QFile::exists(path + QStringLiteral("-wal"))) {
            ASSERT_TRUE(QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
        }
        qint64 lastInFile = -1;
        checkFile(copy, reports.committed, &lastInFile);
        // The one transaction in flight at the kill may have committed unreported. The next child
        // goes on after it, so from now on it counts as committed: it must stay, and the next
        // round may again add one unreported transaction beyond it.
        if (lastInFile >= 0)
            reports.committed.insert(lastInFile);
        if (HasFailure())
            return;
    }
    RecordProperty("rounds", round);
    RecordProperty("transactions", int(reports.committed.size()));
    EXPECT_GE(midStreamKills, 3);
    EXPECT_GE(reports.committed.size(), 10u);
}

} // namespace
