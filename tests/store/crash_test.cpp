#include "StoreFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>

using namespace storetest;

namespace {

// The child side: runs only inside the process that CrashSafety starts. Each transaction adds
// three statuses to a timeline and raises a counter, then reports the commit on stdout.
TEST(CrashChild, WriteUntilKilled) {
    const QString path = qEnvironmentVariable("NUVRA_STORE_CRASH_PATH");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the crash test's child";
    Configuration config{path, 1, testClasses(), {}};
    RealmRef realm = Realm::open(config);
    ASSERT_TRUE(realm);
    for (qint64 i = 0;; ++i) {
        MaybeError error = realm->safeWrite([&] {
            Object timeline = realm->create(QStringLiteral("Timeline"), {{QStringLiteral("accountId"), QStringLiteral("t")}},
                                            UpdatePolicy::Modified);
            std::vector<Object> page;
            for (int k = 0; k < 3; ++k)
                page.push_back(makeRichStatus(QStringLiteral("t"), i * 10 + k));
            timeline.list(u"statuses").insert(0, page);
            realm->create(QStringLiteral("Account"), {{QStringLiteral("id"), QStringLiteral("counter")},
                                                     {QStringLiteral("screenName"), QString::number(i)}},
                          UpdatePolicy::Modified);
        });
        ASSERT_FALSE(error);
        std::printf("committed %lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}

class CrashSafety : public StoreTest {};

TEST_F(CrashSafety, KilledWriterLeavesExactlyTheCommittedTransactions) {
    realm.reset(); // the child owns the file while it runs
    for (const int killAfter : {5, 40}) {
        config.path = dir.filePath(QStringLiteral("crash-%1.realm").arg(killAfter));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NUVRA_STORE_CRASH_PATH"), config.path);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrashChild.WriteUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        qint64 lastReported = -1;
        QByteArray buffer;
        while (child.state() == QProcess::Running) {
            if (!child.waitForReadyRead(10000))
                break;
            buffer += child.readAllStandardOutput();
            qsizetype nl;
            while ((nl = buffer.indexOf('\n')) >= 0) {
                const QByteArray line = buffer.left(nl);
                buffer.remove(0, nl + 1);
                if (line.startsWith("committed "))
                    lastReported = line.mid(10).toLongLong();
            }
            if (lastReported >= killAfter)
                break;
        }
        ASSERT_GE(lastReported, killAfter) << child.readAllStandardError().toStdString();
        // Killed in the middle of the stream: it is writing the next transaction right now.
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        buffer += child.readAllStandardOutput();
        for (const QByteArray& line : buffer.split('\n'))
            if (line.startsWith("committed "))
                lastReported = line.mid(10).toLongLong();

        RealmRef r = Realm::open(config);
        ASSERT_TRUE(r);
        const qint64 counter = r->object(QStringLiteral("Account"), QStringLiteral("counter")).string(u"screenName").toLongLong();
        // Every reported commit is there; at most the one being reported when the kill came is extra.
        RecordProperty(QStringLiteral("commits_%1").arg(killAfter).toStdString(), int(counter + 1));
        EXPECT_GE(counter, lastReported);
        EXPECT_LE(counter, lastReported + 1);
        Object timeline = r->object(QStringLiteral("Timeline"), QStringLiteral("t"));
        EXPECT_EQ(timeline.list(u"statuses").count(), 3 * (counter + 1));
        // No torn transaction: each one's three statuses, authors, entities and quotes, or nothing.
        Results statuses = r->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == 't' AND idValue < 1000000"));
        EXPECT_EQ(statuses.count(), 3 * (counter + 1));
        EXPECT_EQ(r->objects(QStringLiteral("Status")).count(), 6 * (counter + 1));
        EXPECT_EQ(r->objects(QStringLiteral("User")).count(), 6 * (counter + 1));
        EXPECT_EQ(r->objects(QStringLiteral("Variant")).count(), 6 * (counter + 1));
        for (qint64 i = 0; i <= counter; ++i)
            ASSERT_EQ(statuses.filter(QStringLiteral("idValue >= %@ AND idValue < %@"), {i * 10, i * 10 + 3}).count(), 3) << i;
    }
}

} // namespace
