// What the store does when its file or its disk fails under it: a file cut short or damaged in its
// middle pages gives errors, never a signal or a shorter result, and the application is told once;
// a full disk is told once until a write succeeds again.
#include "StoreFixture.h"

#include "store/StoreFaults.h"
#include "support/FaultyDisk.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

using namespace storetest;

// The faults the store tells, from any thread.
class ToldFaults {
public:
    ToldFaults() {
        setFaultHandler([this](const QString& path, const StoreError& error) {
            std::lock_guard lock(mutex_);
            told_.push_back({path, error});
        });
    }
    ~ToldFaults() { setFaultHandler(nullptr); }
    std::vector<std::pair<QString, StoreError>> all() {
        std::lock_guard lock(mutex_);
        return told_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<QString, StoreError>> told_;
};

class StoreFaultsTest : public StoreTest {
protected:
    // A file holding the timeline "acc" of `count` statuses, every commit in the file itself, at a
    // path no handle of this process has opened: nothing of it is in any cache.
    QString uncachedCopyWithTimeline(int count, const QString& name) {
        EXPECT_FALSE(realm->safeWrite([&] {
            Object timeline = realm->create(QStringLiteral("Timeline"), {{QStringLiteral("accountId"), "acc"}});
            for (int i = 0; i < count; ++i)
                timeline.list(u"statuses").append(makeRichStatus(QStringLiteral("acc"), i + 1));
        }));
        realm->refresh();
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(config.path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const QString copy = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(config.path, copy));
        return copy;
    }

    RealmRef openAt(const QString& path) {
        Configuration other = config;
        other.path = path;
        StoreError error;
        RealmRef opened = Realm::open(other, &error);
        EXPECT_TRUE(opened) << error.message.toStdString();
        return opened;
    }
};

TEST_F(StoreFaultsTest, AFileCutShortUnderARunningStoreGivesAnErrorNotASignal) {
    const QString path = uncachedCopyWithTimeline(3000, QStringLiteral("cut.realm"));
    ToldFaults told;
    RealmRef store = openAt(path);
    ASSERT_TRUE(store);
    // A reader stands on the whole file, as a column does while it shows its rows.
    const Results timeline =
        store->object(QStringLiteral("Timeline"), QStringLiteral("acc")).list(u"statuses").asResults();
    ASSERT_EQ(timeline.count(), 3000);

    ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() / 4));
    const Results everyStatus = store->objects(QStringLiteral("Status")).filter("text CONTAINS %@", {"nowhere"});
    EXPECT_EQ(everyStatus.count(), 0);
    EXPECT_FALSE(everyStatus.error().isEmpty()) << "a read past the end of the file is an error";

    const auto faults = told.all();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(QFileInfo(faults[0].first).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(faults[0].second.fault(), StoreError::Fault::Damaged) << faults[0].second.message.toStdString();
}

TEST_F(StoreFaultsTest, ADamagedFileGivesErrorsNeverShorterResultsAndIsToldOnce) {
    const QString path = uncachedCopyWithTimeline(3000, QStringLiteral("damaged.realm"));
    {
        // Its middle pages overwritten; the first ones (the schema, the timeline's row) stay.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        const qint64 from = file.size() / 3 / page * page;
        const qint64 to = file.size() * 2 / 3 / page * page;
        ASSERT_TRUE(file.seek(from));
        ASSERT_EQ(file.write(QByteArray(int(to - from), '\xff')), to - from);
    }
    ToldFaults told;
    RealmRef store = openAt(path);
    ASSERT_TRUE(store) << "the file's first pages are sound: it opens";
    const Object timeline = store->object(QStringLiteral("Timeline"), QStringLiteral("acc"));
    ASSERT_FALSE(timeline.isNull());

    const Results matching = timeline.list(u"statuses").asResults().filter("text CONTAINS %@", {"Status"});
    EXPECT_FALSE(matching.error().isEmpty()) << "read " << matching.count() << " of 3000 rows as if that were all";
    EXPECT_EQ(matching.count(), 0);
    const Results again = store->objects(QStringLiteral("Status")).filter("likeCount == 0");
    EXPECT_FALSE(again.error().isEmpty());

    const auto faults = told.all();
    ASSERT_EQ(faults.size(), 1u) << "told once, however many reads fail";
    EXPECT_EQ(faults[0].second.fault(), StoreError::Fault::Damaged);
}

TEST_F(StoreFaultsTest, AFullDiskFailsEachWriteAndIsToldOnceUntilAWriteSucceeds) {
    faultydisk::install();
    const QString folder = dir.filePath(QStringLiteral("disk"));
    RealmRef store = openAt(QDir(folder).filePath(QStringLiteral("default.realm")));
    ASSERT_TRUE(store);
    ToldFaults told;
    const auto addStatus = [&](qint64 id) {
        return store->safeWrite([&] { store->add(makeStatus(QStringLiteral("acc"), id, QStringLiteral("s"))); });
    };
    ASSERT_FALSE(addStatus(1));

    faultydisk::set(faultydisk::Mode::full, folder);
    for (qint64 id = 2; id <= 4; ++id) {
        const MaybeError error = addStatus(id);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->fault(), StoreError::Fault::DiskFull) << error->message.toStdString();
    }
    EXPECT_EQ(told.all().size(), 1u) << "one report while writes keep failing";

    faultydisk::set(faultydisk::Mode::healthy);
    ASSERT_FALSE(addStatus(5));
    faultydisk::set(faultydisk::Mode::full, folder);
    EXPECT_TRUE(addStatus(6).has_value());
    faultydisk::set(faultydisk::Mode::healthy);

    const auto faults = told.all();
    ASSERT_EQ(faults.size(), 2u) << "full again after a write succeeded: told again";
    EXPECT_EQ(faults[1].second.fault(), StoreError::Fault::DiskFull);
    store->refresh();
    EXPECT_EQ(store->objects(QStringLiteral("Status")).count(), 2) << "nothing of a failed write is kept";
}

// What a failure says about the file or the disk, from SQLite's codes and the system's errno.
TEST(StoreErrorFault, TheCodesAndTheSystemsWordSayWhatIsWrong) {
    using Fault = StoreError::Fault;
    struct Case {
        int code;
        int systemError;
        Fault expected;
    };
    const Case cases[] = {
        {SQLITE_CORRUPT, 0, Fault::Damaged},
        {SQLITE_NOTADB, 0, Fault::Damaged},
        {SQLITE_CORRUPT_INDEX, 0, Fault::Damaged},
        {SQLITE_FULL, 0, Fault::DiskFull},
        {SQLITE_IOERR_WRITE, ENOSPC, Fault::DiskFull},
        {SQLITE_CANTOPEN, EROFS, Fault::ReadOnly},
        {SQLITE_READONLY, 0, Fault::ReadOnly},
        {SQLITE_CANTOPEN, EACCES, Fault::AccessDenied},
        {SQLITE_PERM, 0, Fault::AccessDenied},
        {SQLITE_IOERR_READ, EIO, Fault::Io},
        {SQLITE_CONSTRAINT_PRIMARYKEY, 0, Fault::None},
        {0, 0, Fault::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreError::make(StoreError::Kind::Open, {}, c.code, c.systemError).fault(), c.expected)
            << c.code << " / " << c.systemError;
}

} // namespace
