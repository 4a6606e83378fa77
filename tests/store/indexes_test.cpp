// Indexes configured for a store are made when it opens, also in a file written before they were
// configured, without touching its rows.

#include "StoreFixture.h"

#include <QRegularExpression>

#include <sqlite3.h>

using namespace storetest;

namespace {

// One column of every row `sql` gives, read from the store file at `path`.
QStringList columnOf(const QString& path, const QByteArray& sql, int column) {
    // Reads through a connection of its own, read-only, so the checks see what is in the file and
    // not what the store says of it. A file that does not open or a statement that does not
    // prepare gives an empty list.
    QStringList values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
        // Finalizing a null statement does nothing, and SQLite wants the handle closed even when
        // the open failed.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
}

// Sorted, so that tests can compare with a fixed list whatever order the indexes were made in.
QStringList indexNames(const QString& path) {
    QStringList names = columnOf(path, "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'qx_%'", 0);
    names.sort();
    return names;
}

// Column 3 of EXPLAIN QUERY PLAN is its readable detail, which names the index a step uses.
QString queryPlan(const QString& path, const char* sql) {
    return columnOf(path, QByteArray("EXPLAIN QUERY PLAN ") + sql, 3).join(u'\n');
}

class IndexesTest : public StoreTest {
protected:
    // Each entry is a class and its properties in index order; the first one yields the name
    // qx_Status_id_accountId.
    Configuration indexed() const {
        Configuration c = config;
        c.indexes = {{QStringLiteral("Status"), {QStringLiteral("id"), QStringLiteral("accountId")}},
                     {QStringLiteral("User"), {QStringLiteral("screenName")}}};
        return c;
    }
    // Stores `count` statuses in the account's timeline and closes the store; the timeline's ids
    // and the number of users stored go in the out parameters.
    void fillAndClose(int count, QStringList* statusIds, qsizetype* users) {
        // Results go out through parameters because ASSERT_* can stand only in a function
        // returning void.
        Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("acc"));
        ASSERT_FALSE(realm->safeWrite([&] {
            std::vector<Object> page;
            for (int i = 1; i <= count; ++i)
                page.push_back(makeRichStatus(QStringLiteral("acc"), i));
            timeline.list(u"statuses").append(page);
        }));
        *statusIds = ids(timeline.list(u"statuses").asResults());
        *users = realm->objects(QStringLiteral("User")).count();
        // The object handle is let go before the realm, so that it does not outlive the closing.
        timeline = Object();
        realm.reset();
    }
};

TEST_F(IndexesTest, AStoreWrittenWithoutThemGainsThemOnOpenWithEveryRow) {
    QStringList before;
    qsizetype users = 0;
    fillAndClose(120, &before, &users);
    EXPECT_TRUE(indexNames(config.path).isEmpty());
    // Fixes both columns of the later index by equality, so the same query shows the plan without
    // the index and then with it.
    const char* lookup = "SELECT _id FROM \"c_Status\" WHERE \"id\"='5' AND \"accountId\"='acc'";
    EXPECT_FALSE(queryPlan(config.path, lookup).contains(QLatin1String("qx_")));

    StoreError error;
    realm = Realm::open(indexed(), &error);
    ASSERT_TRUE(realm) << error.message.toStdString();
    EXPECT_EQ(indexNames(config.path),
              (QStringList{QStringLiteral("qx_Status_id_accountId"), QStringLiteral("qx_User_screenName")}));
    EXPECT_TRUE(queryPlan(config.path, lookup).contains(QLatin1String("qx_Status_id_accountId")));
    Object reopened = realm->object(QStringLiteral("Timeline"), QStringLiteral("acc"));
    // Compares the ids in list order, so a reordered timeline fails as well as a lost row.
    EXPECT_EQ(ids(reopened.list(u"statuses").asResults()), before);
    EXPECT_EQ(realm->objects(QStringLiteral("User")).count(), users);
    EXPECT_EQ(realm->objects(QStringLiteral("Status"))
                  .filter(QStringLiteral("id == %@ AND accountId == %@"), {QStringLiteral("7"), QStringLiteral("acc")})
                  .count(),
              1);

    // Opening again finds them there.
    reopened = Object();
    // Without this reset the second open would not start from a closed store.
    realm.reset();
    realm = Realm::open(indexed(), &error);
    ASSERT_TRUE(realm) << error.message.toStdString();
    EXPECT_EQ(indexNames(config.path).size(), 2);
}

TEST_F(IndexesTest, AnIndexTheConfigurationNoLongerListsGoesOnOpenWithNoRowLost) {
    // The fixture's realm is open without the indexes; it is closed first so that the rows below
    // are written with the indexes already there.
    realm.reset();
    StoreError error;
    realm = Realm::open(indexed(), &error);
    ASSERT_TRUE(realm) << error.message.toStdString();
    QStringList before;
    qsizetype users = 0;
    fillAndClose(40, &before, &users);
    ASSERT_EQ(indexNames(config.path).size(), 2);

    // The user index leaves the configuration; a new one joins it. Indexes that are not
    // configured ones (those of links and lists) stay whatever the configuration says.
    const auto allIndexes = [&] {
        // SQLite keeps no SQL for the indexes it makes itself for UNIQUE and PRIMARY KEY, so those
        // drop out. The pattern then keeps names that do not begin with qx_.
        return columnOf(config.path, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL", 0)
            .filter(QRegularExpression(QStringLiteral("^(?!qx_)")));
    };
    const QStringList others = allIndexes();
    // With an empty list the later comparison would prove nothing.
    ASSERT_FALSE(others.isEmpty());
    Configuration fewer = config;
    fewer.indexes = {{QStringLiteral("Status"), {QStringLiteral("id"), QStringLiteral("accountId")}},
                     {QStringLiteral("Status"), {QStringLiteral("accountId")}}};
    realm = Realm::open(fewer, &error);
    ASSERT_TRUE(realm) << error.message.toStdString();
    EXPECT_EQ(indexNames(config.path),
              (QStringList{QStringLiteral("qx_Status_accountId"), QStringLiteral("qx_Status_id_accountId")}));
    EXPECT_EQ(allIndexes(), others);
    EXPECT_EQ(ids(realm->object(QStringLiteral("Timeline"), QStringLiteral("acc")).list(u"statuses").asResults()),
              before);
    EXPECT_EQ(realm->objects(QStringLiteral("User")).count(), users);
    // Looks a user up by the property that has just lost its index: the answer must not depend on
    // it.
    EXPECT_EQ(realm->objects(QStringLiteral("User"))
                  .filter(QStringLiteral("screenName == %@"), {QStringLiteral("user7")})
                  .count(),
              1);
    // accountId is only the second column of qx_Status_id_accountId, so a lookup by it alone calls
    // for the new index. The longer name does not contain the shorter one, so the match cannot be
    // mistaken.
    EXPECT_TRUE(queryPlan(config.path, "SELECT _id FROM \"c_Status\" WHERE \"accountId\"='acc'")
                    .contains(QLatin1String("qx_Status_accountId")));
}

// One bad entry makes the open return null with a Schema error. The file must gain no configured
// index from the attempt and must still open with the fixture's own configuration.
TEST_F(IndexesTest, AnIndexOverAPropertyThatIsNotStoredFailsTheOpening) {
    realm.reset();
    Configuration wrong = config;
    wrong.indexes = {{QStringLiteral("Status"), {QStringLiteral("entities")}}};
    StoreError error;
    EXPECT_FALSE(Realm::open(wrong, &error));
    EXPECT_EQ(error.kind, StoreError::Kind::Schema);
    EXPECT_TRUE(indexNames(config.path).isEmpty());
    EXPECT_TRUE(Realm::open(config, &error)) << error.message.toStdString();
}

} // namespace
