#include "StoreFixture.h"

#include "store/Compaction.h"

#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace storetest;

namespace {

class CompactionTest : public StoreTest {
protected:
    // A timeline of `count` rich statuses, then all but the newest `keep` deleted with what they
    // own: most of the file is free pages.
    void fillAndTrim(int count, int keep) {
        Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("a"));
        for (int first = 0; first < count; first += 500) {
            ASSERT_FALSE(realm->safeWrite([&] {
                std::vector<Object> page;
                for (int i = first; i < std::min(count, first + 500); ++i)
                    page.push_back(makeRichStatus(QStringLiteral("a"), i));
                timeline.list(u"statuses").append(page);
            }));
        }
        ASSERT_FALSE(realm->safeWrite([&] {
            realm->removeCascading(realm->objects(QStringLiteral("Status"))
                                       .filter(QStringLiteral("idValue < %@"), {qint64(count - keep)}));
        }));
    }
    qint64 fileSize() const {
        return QFileInfo(config.path).size() + QFileInfo(config.path + QStringLiteral("-wal")).size();
    }
    QStringList keptTexts() {
        QStringList texts;
        for (const Object& s : realm->objects(QStringLiteral("Status")).sorted(QStringLiteral("idValue")))
            texts << s.string(u"text") + QLatin1Char('|') + s.link(u"user").string(u"screenName");
        return texts;
    }
};

TEST_F(CompactionTest, GivesTheFreedPagesBackAndKeepsEveryRowWithItsId) {
    fillAndTrim(3000, 100);
    const QStringList before = keptTexts();
    Object newest = realm->objects(QStringLiteral("Status")).filter(QStringLiteral("idValue == 2999")).first();
    const qint64 row = newest.rowId();
    const qint64 sizeBefore = fileSize();

    int steps = 0;
    ASSERT_FALSE(compactStore(*realm, [&](int) { ++steps; }));

    EXPECT_GT(steps, 1); // done in several short writes
    EXPECT_LT(fileSize(), sizeBefore / 4) << sizeBefore;
    EXPECT_EQ(keptTexts(), before);
    EXPECT_EQ(realm->objectAtRow(QStringLiteral("Status"), row).string(u"id"), QStringLiteral("2999"));
    EXPECT_EQ(realm->object(QStringLiteral("Timeline"), QStringLiteral("a")).list(u"statuses").count(), 100);
    EXPECT_EQ(integrityCheck(config.path), QStringLiteral("ok"));
    // Nothing left to give back: a second compaction is a single, empty step.
    steps = 0;
    ASSERT_FALSE(compactStore(*realm, [&](int) { ++steps; }));
    EXPECT_EQ(steps, 0);
}

TEST_F(CompactionTest, IsRefusedInsideAWrite) {
    ASSERT_FALSE(realm->beginWrite());
    const MaybeError error = compactStore(*realm);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, StoreError::Kind::Transaction);
    realm->cancelWrite();
}

// The compaction runs on a worker thread and is held after its first step; a write on the main
// thread goes through meanwhile, and the compaction then finishes.
TEST_F(CompactionTest, AMainThreadWriteCompletesWhileACompactionRuns) {
    fillAndTrim(3000, 100);
    std::mutex mutex;
    std::condition_variable changed;
    bool compactionHeld = false;
    bool mainWrote = false;
    bool compactionDone = false;
    int steps = 0;
    MaybeError compactionError;

    std::thread worker([&] {
        RealmRef own = Realm::open(config);
        compactionError = compactStore(*own, [&](int step) {
            steps = step;
            if (step != 1)
                return;
            std::unique_lock<std::mutex> lock(mutex);
            compactionHeld = true;
            changed.notify_all();
            // Bounded, so a write that never comes fails the test instead of hanging it.
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return mainWrote; });
        });
        std::lock_guard<std::mutex> lock(mutex);
        compactionDone = true;
    });

    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return compactionHeld; }));
    }
    Object timeline = realm->object(QStringLiteral("Timeline"), QStringLiteral("a"));
    const MaybeError written = realm->safeWrite(
        [&] { timeline.setValue(u"lastUpdate", QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC)); });
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_FALSE(compactionDone); // the write did not wait for the compaction to end
        mainWrote = true;
        changed.notify_all();
    }
    worker.join();

    EXPECT_FALSE(written);
    EXPECT_FALSE(compactionError);
    EXPECT_GT(steps, 1); // it went on after the write
    realm->refresh();
    EXPECT_EQ(realm->object(QStringLiteral("Timeline"), QStringLiteral("a")).date(u"lastUpdate"),
              QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 200);
    EXPECT_EQ(integrityCheck(config.path), QStringLiteral("ok"));
}

// A file made before the store gave pages back is converted as it opens, and compacts from then on.
TEST_F(CompactionTest, AnOlderFileWithoutIncrementalVacuumIsConvertedAsItOpens) {
    realm.reset();
    const QString old = dir.filePath(QStringLiteral("old.realm"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(old.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA auto_vacuum=NONE; PRAGMA journal_mode=WAL; CREATE TABLE leftover(x);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    config.path = old;
    realm = reopen();
    ASSERT_TRUE(realm);
    fillAndTrim(1500, 10);
    const qint64 sizeBefore = fileSize();
    ASSERT_FALSE(compactStore(*realm));
    EXPECT_LT(fileSize(), sizeBefore / 4) << sizeBefore;
    EXPECT_EQ(integrityCheck(old), QStringLiteral("ok"));
}

} // namespace
