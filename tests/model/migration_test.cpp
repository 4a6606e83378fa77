/*
 * Writes store files at older schema versions and checks what opening them at the current version
 * does to their rows. A case fills a file with writeStore, whose realm handle ends with the call,
 * and then openMigrated opens the same path as the default store and hands back the realm to
 * check. Both helpers ask path(), so the file counter must not change between them. One test uses
 * hand-written old classes, one gives today's classes an old version number, and one starts
 * without a file.
 */
#include "AccountsFixture.h"

#include "model/Column.h"
#include "model/Status.h"

using namespace nuvra::settings;

using namespace accountstest;
using store::ObjectSchema;
using store::Ownership;
using store::Property;

namespace {

// The classes as a store of schema version 1 had them: a status linked its account instead of
// holding the account's id, and had no numeric id; accounts kept their tokens in the file.
QList<store::ClassRef> versionOneClasses() {
    // The two token properties are declared so that the old row can hold them. The migration has
    // to read them before it blanks them, and the first test checks both halves of that move.
    auto account = std::make_shared<const ObjectSchema>(
        QStringLiteral("Account"),
        QList<Property>{Property::text(QStringLiteral("id")), Property::text(QStringLiteral("name")),
                        Property::text(QStringLiteral("screenName")), Property::text(QStringLiteral("accessToken")),
                        Property::text(QStringLiteral("accessTokenSecret")),
                        Property::optionalDate(QStringLiteral("lastSyncedAt")),
                        Property::list(QStringLiteral("columns"), QStringLiteral("Column"), Ownership::Owned)},
        QStringLiteral("id"));
    auto column = std::make_shared<const ObjectSchema>(
        QStringLiteral("Column"),
        QList<Property>{Property::int64(QStringLiteral("typeId")), Property::boolean(QStringLiteral("showRetweets"))});
    // The link is all that ties a status to its account in this layout. There is no accountId and
    // no idValue, so both have to be worked out from the link and from the id text.
    auto status = std::make_shared<const ObjectSchema>(
        QStringLiteral("Status"),
        QList<Property>{Property::text(QStringLiteral("id")), Property::text(QStringLiteral("text")),
                        Property::link(QStringLiteral("account"), QStringLiteral("Account"))});
    return {account, column, status};
}

// GoogleTest builds a new fixture for each test, so each one starts with its own directory and
// with the counter at 0. The directory goes away with the fixture.
class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Each case writes a file of its own: the store keeps a file open once it was opened.
    QString path() const { return dir_.filePath(QStringLiteral("default-%1.realm").arg(file_)); }
    // Call this before writeStore, never between it and openMigrated: the open would then find a
    // path with no file and create an empty store there.
    void useNewFile() { ++file_; }

    // Writes a store file at `version` through the store layer; `classes` empty: today's classes.
    void writeStore(quint64 version, const QList<store::ClassRef>& classes,
                    const std::function<void(store::Realm&)>& fill) {
        // The ASSERT macros return from this helper only, so a test that calls it runs on after a
        // failure here. They also need the helper to return void.
        store::Configuration configuration;
        configuration.path = path();
        configuration.schemaVersion = version;
        configuration.classes = classes.isEmpty() ? applicationStoreClasses() : classes;
        store::StoreError error;
        store::RealmRef realm = store::Realm::open(configuration, &error);
        ASSERT_TRUE(realm) << error.message.toStdString();
        // The fill callback runs inside this write, so it can create and add rows directly. A
        // result that holds a value means the write failed.
        const store::MaybeError failure = realm->safeWrite([&] { fill(*realm); });
        ASSERT_FALSE(failure) << failure->message.toStdString();
    }

    store::RealmRef openMigrated() {
        // EXPECT is used here because ASSERT cannot be used in a function that returns a value.
        // The default store has to be configured before openDefault, which takes no path of its
        // own.
        const store::MaybeError error = StoreConfiguration::configureDefaultStore(path(), applicationStoreClasses());
        EXPECT_FALSE(error) << (error ? error->message.toStdString() : std::string());
        store::RealmRef realm = store::Realm::openDefault();
        EXPECT_EQ(realm->schemaVersion(), StoreConfiguration::kSchemaVersion);
        return realm;
    }

    static store::Object create(store::Realm& realm, const char* className, const QVariantMap& values) {
        return realm.create(QString::fromLatin1(className), values);
    }

private:
    QTemporaryDir dir_;
    int file_ = 0;
};

const QDateTime kSynced = QDateTime(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC);

} // namespace

TEST_F(MigrationTest, VersionOneStoreGainsAccountIdsNumericIdsClearedSyncTimesAndRetweetSwitches) {
    writeStore(1, versionOneClasses(), [](store::Realm& realm) {
        store::Object account = create(realm, "Account",
                                       {{"id", "42"},
                                        {"name", "Ada"},
                                        {"screenName", "ada"},
                                        {"accessToken", "42-old-token"},
                                        {"accessTokenSecret", "old-secret"},
                                        {"lastSyncedAt", kSynced}});
        store::List columns = account.list(QStringLiteral("columns"));
        // Both switches start off, so finding them on later can only be the migration's doing. Two
        // different type ids show that the step does not pick out one kind of column.
        columns.append(create(realm, "Column", {{"typeId", 0}, {"showRetweets", false}}));
        columns.append(create(realm, "Column", {{"typeId", 5}, {"showRetweets", false}}));
        create(realm, "Status", {{"id", "1730000000000000001"}, {"text", "linked"}})
            .setLink(QStringLiteral("account"), account);
        // This row has neither a link nor a numeric id, so it takes the fallback of both steps: an
        // empty accountId and an idValue of -1.
        create(realm, "Status", {{"id", "not a number"}, {"text", "unlinked"}});
    });

    const store::RealmRef realm = openMigrated();
    const Account account = Account::find(*realm, QStringLiteral("42"));
    ASSERT_FALSE(account.isNull());
    EXPECT_EQ(account.name(), QStringLiteral("Ada"));
    EXPECT_FALSE(account.lastSyncedAt());
    ASSERT_EQ(account.columns().count(), 2);
    for (const Column& column : account.columns())
        EXPECT_TRUE(column.showRetweets());

    const Status linked(realm->objects(QStringLiteral("Status")).filter(QStringLiteral("text == 'linked'")).first());
    EXPECT_EQ(linked.accountId(), QStringLiteral("42"));
    // The id is odd and far above 2^53, so a conversion that went through a double could not
    // return it exactly.
    EXPECT_EQ(linked.idValue(), 1730000000000000001LL);
    const Status unlinked(
        realm->objects(QStringLiteral("Status")).filter(QStringLiteral("text == 'unlinked'")).first());
    EXPECT_EQ(unlinked.accountId(), QString());
    EXPECT_EQ(unlinked.idValue(), -1); // the default: the id does not read as a number

    // The tokens the old row held moved into the keychain; the file keeps none.
    EXPECT_EQ(account.object().string(QStringLiteral("accessToken")), QString());
    EXPECT_EQ(account.object().string(QStringLiteral("accessTokenSecret")), QString());
    // The raw properties above are blank, yet the accessors give the old values, so they do not
    // read the row's own fields.
    EXPECT_EQ(account.accessToken(), QStringLiteral("42-old-token"));
    EXPECT_EQ(account.accessTokenSecret(), QStringLiteral("old-secret"));
}

TEST_F(MigrationTest, EachVersionRunsOnlyTheStepsAfterIt) {
    struct Case {
        quint64 version;
        bool syncCleared;
        bool idValueRead;
        bool retweetsOn;
    };
    // A step runs when the file is older than the version that brought it in. A file at version 7
    // gets its sync time cleared and its switches turned on, but keeps idValue 5, because that
    // step belongs to a version after 2 and no later than 5. At 16 none of the three runs.
    const Case cases[] = {
        {2, true, true, true},    {5, true, false, true},   {7, true, false, true},
        {10, false, false, true}, {15, false, false, true}, {16, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        useNewFile();
        // The empty class list means today's classes, so the rows already have every property and
        // only the version number decides which steps touch them.
        writeStore(c.version, {}, [](store::Realm& realm) {
            Account account = makeAccount(QStringLiteral("7"), QString(), QString());
            account.setLastSyncedAt(kSynced);
            Column column = Column::make();
            column.setShowRetweets(false);
            auto columns = account.columns();
            columns.append(column);
            realm.add(account.object());
            // The first id is the largest signed 64-bit number. The second has one more digit and
            // overflows, so it cannot be read as a number.
            for (const char* id : {"9223372036854775807", "92233720368547758070"}) {
                Status status = Status::make();
                status.setAccountId(QStringLiteral("7"));
                store::Object object = status.object();
                object.setValue(QStringLiteral("id"), QString::fromLatin1(id));
                // The value 5 matches neither id. It tells a row that a step rewrote from one that
                // was left alone.
                object.setValue(QStringLiteral("idValue"), 5);
                realm.add(status.object());
            }
        });
        const store::RealmRef realm = openMigrated();
        const Account account = Account::find(*realm, QStringLiteral("7"));
        EXPECT_EQ(account.lastSyncedAt().has_value(), !c.syncCleared);
        EXPECT_EQ(account.columns().at(0).showRetweets(), c.retweetsOn);
        // The ids sort as text, and the 19-digit one is a prefix of the other, so it comes first.
        const store::Results statuses = realm->objects(QStringLiteral("Status")).sorted(QStringLiteral("id"));
        ASSERT_EQ(statuses.count(), 2);
        // A 19-digit id in the signed range reads; a 20-digit one keeps what the row had.
        EXPECT_EQ(Status(statuses.at(0)).idValue(), c.idValueRead ? Q_INT64_C(9223372036854775807) : 5);
        EXPECT_EQ(Status(statuses.at(1)).idValue(), 5);
    }
}

TEST_F(MigrationTest, ANewFileOpensAtTheCurrentVersionEmpty) {
    const store::RealmRef realm = openMigrated();
    EXPECT_EQ(realm->objects(QStringLiteral("Account")).count(), 0);
    // The path check shows that the default store now is this test's file and not one configured
    // by an earlier test.
    EXPECT_EQ(realm->configuration().path, path());
}
