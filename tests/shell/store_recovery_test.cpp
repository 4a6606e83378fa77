// When the store or its disk fails: what the recovery question offers and says for each fault, a
// healthy file left where it is on a read-only file system or a full disk, a store damaged in its
// middle pages asking the question once while the application runs (and no column shown as empty),
// and one banner for a full disk while writes keep failing.
#include "ShellFixture.h"

#include "shell/StoreRecovery.h"
#include "model/Account.h"
#include "model/Column.h"
#include "model/Status.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/AnnouncedTexts.h"
#include "support/FaultyDisk.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

#include <sqlite3.h>

using namespace nuvra;
using namespace nuvra::api;
using namespace nuvra::shell;

namespace {

QTemporaryDir* home() {
    return shelltest::programHome();
}

QString homePath(const QString& relative) {
    return QDir(home()->path()).filePath(relative);
}

// Everything committed into the store file itself, so a copy of the file alone is the whole store.
void checkpoint(const QString& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A healthy store file at `path`, which no handle of this process has opened yet.
void makeHealthyStore(const QString& path) {
    const QString made = path + QStringLiteral(".made");
    ASSERT_FALSE(model::StoreConfiguration::configureDefaultStore(made, settings::applicationStoreClasses()));
    checkpoint(made);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::copy(made, path));
}

QStringList movedAside(const QString& path) {
    return QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + QStringLiteral(".unopened-*")});
}

struct Asked {
    QString path;
    store::StoreError error;
    StoreProblem problem;
};

TEST(StoreRecoveryQuestion, OnlyADamagedFileMayBeMovedAsideAndEveryOtherSaysWhatIsWrongAndWhere) {
    const QString path = homePath(QStringLiteral("data/Nuvra/default.realm"));
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    using Kind = store::StoreError::Kind;
    struct Case {
        const char* what;
        store::StoreError error;
        bool offersStartFresh;
        QStringList says;
    };
    const QString needed = QLocale().formattedDataSize(kStoreFreeSpaceNeeded, 0);
    const std::vector<Case> cases = {
        {"damaged", store::StoreError::make(Kind::Open, "database disk image is malformed", SQLITE_CORRUPT), true, {}},
        {"not a store", store::StoreError::make(Kind::Open, "file is not a database", SQLITE_NOTADB), true, {}},
        {"full disk",
         store::StoreError::make(Kind::Open, "database or disk is full", SQLITE_FULL),
         false,
         {folder, needed, QStringLiteral("free now")}},
        {"read-only file system",
         store::StoreError::make(Kind::Open, "unable to open", SQLITE_CANTOPEN, EROFS),
         false,
         {folder, QStringLiteral("read-only")}},
        {"permission denied",
         store::StoreError::make(Kind::Open, "unable to open", SQLITE_CANTOPEN, EACCES),
         false,
         {folder, QStringLiteral("permission denied")}},
        {"failing disk",
         store::StoreError::make(Kind::Open, "disk I/O error", SQLITE_IOERR_READ, EIO),
         false,
         {QStringLiteral("disk I/O error")}},
        {"newer version",
         store::StoreError::make(Kind::Schema, "the store was written by a newer version"),
         false,
         {folder, QStringLiteral("newer version")}},
    };
    for (const Case& c : cases) {
        const StoreProblem problem = describeStoreProblem(path, c.error);
        EXPECT_EQ(problem.offersStartFresh, c.offersStartFresh) << c.what;
        for (const QString& text : c.says)
            EXPECT_TRUE(problem.informativeText.contains(text))
                << c.what << ": " << problem.informativeText.toStdString();
    }
}

// A healthy store on a read-only file system or a full disk: the question says what is wrong, the
// file stays where it is, and "Try Again" opens it once the disk is well.
TEST(StoreRecoveryAtLaunch, AHealthyStoreOnAFailingDiskIsToldAboutAndKeptWhereItIs) {
    home();
    faultydisk::install();
    struct Case {
        const char* what;
        faultydisk::Mode mode;
        bool existing;
        store::StoreError::Fault fault;
    };
    const Case cases[] = {
        {"read-only", faultydisk::Mode::readOnly, true, store::StoreError::Fault::ReadOnly},
        {"full (a new store)", faultydisk::Mode::full, false, store::StoreError::Fault::DiskFull},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = homePath(QStringLiteral("disk%1").arg(++n));
        const QString path = QDir(folder).filePath(QStringLiteral("default.realm"));
        if (c.existing)
            makeHealthyStore(path);
        const qint64 size = QFileInfo(path).size();
        faultydisk::set(c.mode, folder);

        std::vector<Asked> asked;
        const auto record = [&](const QString& at, const store::StoreError& error) {
            asked.push_back({at, error, describeStoreProblem(at, error)});
        };
        EXPECT_FALSE(configureStoreWithRecovery(path, [&](const QString& at, const store::StoreError& error) {
            record(at, error);
            return StoreRecoveryChoice::quit;
        }));
        ASSERT_EQ(asked.size(), 1u) << "quitting is never silent";
        EXPECT_EQ(asked[0].error.fault(), c.fault) << asked[0].error.message.toStdString();
        EXPECT_FALSE(asked[0].problem.offersStartFresh);
        EXPECT_TRUE(asked[0].problem.informativeText.contains(QDir::toNativeSeparators(folder)));
        if (c.existing) {
            EXPECT_EQ(QFileInfo(path).size(), size) << "the file is kept as it was";
        }
        EXPECT_TRUE(movedAside(path).isEmpty());

        // "Try Again" once the disk is well: the same file opens.
        asked.clear();
        EXPECT_TRUE(configureStoreWithRecovery(path, [&](const QString& at, const store::StoreError& error) {
            record(at, error);
            faultydisk::set(faultydisk::Mode::healthy);
            return StoreRecoveryChoice::tryAgain;
        }));
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_TRUE(movedAside(path).isEmpty());
        faultydisk::set(faultydisk::Mode::healthy);
    }
}

// A full disk while the application runs: one banner while writes keep failing, another only once
// a write has succeeded and the disk is full again.
TEST(StoreFaultsWhileRunning, AFullDiskShowsOneBannerWhileWritesKeepFailing) {
    home();
    faultydisk::install();
    const QString folder = homePath(QStringLiteral("fulldisk"));
    ASSERT_FALSE(model::StoreConfiguration::configureDefaultStore(
        QDir(folder).filePath(QStringLiteral("default.realm")), settings::applicationStoreClasses()));
    int asked = 0;
    watchStoreFaults({[&](const QString&, const store::StoreError&) {
                          ++asked;
                          return StoreRecoveryChoice::quit;
                      },
                      [] {}, [] {}});
    const testsupport::AnnouncedTexts banners;
    const store::RealmRef realm = model::openStore();
    ASSERT_NE(realm, nullptr);
    const auto write = [&](const QString& name) {
        return model::writeOrLog(*realm, "a draft", [&] {
            realm->create(QStringLiteral("StatusUpdateDraft"), {{QStringLiteral("accountId"), name}});
        });
    };

    faultydisk::set(faultydisk::Mode::full, folder);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(write(QStringLiteral("a%1").arg(i)));
        waitForQueuedWork(); // not an outcome: the failures come on turns of their own, as a user's writes do
    }
    EXPECT_TRUE(waitFor([&] { return !banners.isEmpty(); }, 5000));
    waitForQueuedWork(); // no second banner must come: one would be posted with the failures' notices
    EXPECT_EQ(banners.texts(), QStringList{QStringLiteral("Cannot save: the disk is full")});

    faultydisk::set(faultydisk::Mode::healthy);
    EXPECT_TRUE(write(QStringLiteral("b")));
    faultydisk::set(faultydisk::Mode::full, folder);
    EXPECT_FALSE(write(QStringLiteral("c")));
    faultydisk::set(faultydisk::Mode::healthy);
    EXPECT_TRUE(waitFor([&] { return banners.texts().size() == 2; }, 5000));
    EXPECT_EQ(asked, 0) << "a full disk is no damaged store";
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("default.realm"))));
    stopWatchingStoreFaults();
}

// A store whose middle pages are damaged opens (its first pages are sound), and the first read of
// the home column finds the damage: the recovery question comes once, and the column never says
// "No tweets".
TEST(StoreFaultsWhileRunning, ADamagedStoreAsksOnceAndShowsNoEmptyColumn) {
    home();
    const QString prepared = homePath(QStringLiteral("prepared/default.realm"));
    ASSERT_FALSE(model::StoreConfiguration::configureDefaultStore(prepared, settings::applicationStoreClasses()));
    model::Account account;
    {
        const store::RealmRef realm = model::openStore();
        const JSON user = JSON::fromData(R"({"id_str": "31", "name": "Damaged", "screen_name": "damaged"})");
        std::optional<model::Account> made =
            model::Account::fromJson(user, QStringLiteral("token"), QStringLiteral("secret"));
        ASSERT_TRUE(made);
        store::List columns = made->object().list(model::Account::Prop::columns);
        columns.append(model::Column::make(model::ColumnType::plain(model::ColumnType::Kind::hometimeline)).object());
        account = model::Account::addToStore(*realm, *made);
        ASSERT_FALSE(account.isNull());
        model::HomeTimeline timeline = model::HomeTimeline::find(*realm, account.id());
        const bool newTimeline = timeline.isNull();
        if (newTimeline)
            timeline = model::HomeTimeline::make(account.id());
        ASSERT_FALSE(realm->safeWrite([&] {
            store::List statuses = timeline.statuses().list();
            for (int i = 0; i < 2000; ++i) {
                const JSON tweet = JSON::fromData(
                    QStringLiteral(R"({"id_str": "%1", "full_text": "Status number %1 of a long home timeline",
                        "created_at": "Wed Mar 14 09:12:00 +0000 2012", "source": "web", "entities": {"hashtags": []},
                        "user": {"id_str": "%2", "name": "Author %2", "screen_name": "author%2"}})")
                        .arg(100000 - i)
                        .arg(i % 50)
                        .toUtf8());
                statuses.append(model::Status::fromJson(tweet, account.id())->object());
            }
            if (newTimeline)
                realm->add(timeline.object());
        }));
    }
    checkpoint(prepared);
    const QString damaged = homePath(QStringLiteral("data/damaged/default.realm"));
    QDir().mkpath(QFileInfo(damaged).absolutePath());
    ASSERT_TRUE(QFile::copy(prepared, damaged));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        // Pages well past the schema's, which the launch reads.
        const qint64 from = file.size() * 3 / 5 / page * page;
        const qint64 to = file.size() * 4 / 5 / page * page;
        ASSERT_TRUE(file.seek(from));
        ASSERT_EQ(file.write(QByteArray(int(to - from), '\xff')), to - from);
    }

    std::vector<store::StoreError> asked;
    ShellApplication::Options options;
    options.launch.storePath = damaged;
    options.launch.pluginPath = shelltest::pluginPath();
    options.launch.storePrompt = [&](const QString& path, const store::StoreError& error) {
        EXPECT_EQ(path, damaged);
        asked.push_back(error);
        return StoreRecoveryChoice::quit;
    };
    options.instanceServerName = homePath(QStringLiteral("runtime/nuvra-instance-damaged"));
    auto shell = std::make_unique<ShellApplication>(options);
    ASSERT_TRUE(shell->launch()) << "the file's first pages are sound: it opens";
    MainSceneDelegate* scene = shell->sessions().keyMainScene();
    ASSERT_NE(scene, nullptr);
    scene->switchAccount(model::Account::find(*model::openStore(), account.id()));
    scene->window()->show();

    ASSERT_TRUE(waitFor([&] { return !asked.empty(); }, 20000)) << "the damage was never asked about";
    EXPECT_EQ(asked.front().fault(), store::StoreError::Fault::Damaged) << asked.front().message.toStdString();
    EXPECT_TRUE(describeStoreProblem(damaged, asked.front()).offersStartFresh);

    // More reads of the damaged pages, on other screens: no second question.
    const store::RealmRef realm = model::openStore();
    EXPECT_FALSE(realm->objects(QStringLiteral("Status")).filter("text CONTAINS %@", {"nothing"}).error().isEmpty());
    waitForQueuedWork(); // no second question must come: one would be posted by the failed read
    EXPECT_EQ(asked.size(), 1u);
    for (QLabel* label : scene->window()->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text() == QStringLiteral("No tweets")) << "an empty column";
    EXPECT_TRUE(QFile::exists(damaged)) << "quitting leaves the file where it is";
    shell.reset();
}

} // namespace
