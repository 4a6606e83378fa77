/*
 * Writes store files under one schema version, opens them under another, and checks what is
 * carried over, when the migration callback runs and how an open fails. Two class lists describe
 * the versions: the fixture fills a file with the first and pairs the second with a callback that
 * counts its runs. Tests that need old rows must call writeVersionOne() before they open the file.
 * A last test, outside the fixture, needs no file: it compares the schema's text with Qt's JSON of
 * the same classes.
 */
#include "StoreFixture.h"

#include "store/SchemaSql.h"

#include <QJsonDocument>

using namespace storetest;

namespace {

// Version 1 of a small schema: statuses link their account; version 2 keeps the account's id in
// the status instead, adds an integer form of the id, and a column switch with a new default.
QList<ClassRef> versionOne() {
    // The order counts: writeVersionOne() takes Status as element 1 and Tag as element 2. Status
    // has no primary key here, so nothing but the file's row identity tells two statuses with
    // equal properties apart.
    return {
        std::make_shared<const ObjectSchema>(QStringLiteral("Account"),
                                             QList<Property>{
                                                 Property::text(QStringLiteral("id")),
                                                 Property::optionalDate(QStringLiteral("lastSyncedAt")),
                                             },
                                             QStringLiteral("id")),
        std::make_shared<const ObjectSchema>(QStringLiteral("Status"),
                                             QList<Property>{
                                                 Property::link(QStringLiteral("account"), QStringLiteral("Account")),
                                                 Property::text(QStringLiteral("id")),
                                                 Property::text(QStringLiteral("text")),
                                                 Property::list(QStringLiteral("tags"), QStringLiteral("Tag")),
                                             }),
        std::make_shared<const ObjectSchema>(QStringLiteral("Tag"),
                                             QList<Property>{Property::text(QStringLiteral("name"))}),
        std::make_shared<const ObjectSchema>(QStringLiteral("Gone"),
                                             QList<Property>{Property::text(QStringLiteral("x"))}),
    };
}

// Status stays element 1, which the failing-migration test relies on when it replaces it. The
// default of -1 for "idValue" marks rows whose id gave no number. "Gone" has no counterpart here,
// and "Column" has none in version 1.
QList<ClassRef> versionTwo() {
    return {
        std::make_shared<const ObjectSchema>(QStringLiteral("Account"),
                                             QList<Property>{
                                                 Property::text(QStringLiteral("id")),
                                                 Property::optionalDate(QStringLiteral("lastSyncedAt")),
                                             },
                                             QStringLiteral("id")),
        std::make_shared<const ObjectSchema>(QStringLiteral("Status"),
                                             QList<Property>{
                                                 Property::text(QStringLiteral("accountId")),
                                                 Property::text(QStringLiteral("id")),
                                                 Property::int64(QStringLiteral("idValue"), -1),
                                                 Property::text(QStringLiteral("text")),
                                                 Property::list(QStringLiteral("tags"), QStringLiteral("Tag")),
                                             }),
        std::make_shared<const ObjectSchema>(QStringLiteral("Tag"),
                                             QList<Property>{Property::text(QStringLiteral("name"))}),
        std::make_shared<const ObjectSchema>(QStringLiteral("Column"),
                                             QList<Property>{
                                                 Property::boolean(QStringLiteral("showRetweets"), true),
                                             }),
    };
}

// Opens no store itself: each test does so with the version it needs. GoogleTest builds a new
// fixture for every test, so each begins with an empty directory and no file.
class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.filePath(QStringLiteral("default.realm")); }

    // Leaves one account, four statuses with a tag each, and one "Gone" row. The realm is a local,
    // so its reference is dropped on return and the caller can open the file under another
    // version.
    void writeVersionOne() {
        Configuration c{path, 1, versionOne(), {}};
        RealmRef r = Realm::open(c);
        ASSERT_TRUE(r);
        ASSERT_FALSE(r->safeWrite([&] {
            // The date is set so that its clearing by the migration can be seen.
            Object acc = r->create(QStringLiteral("Account"),
                                   {{QStringLiteral("id"), QStringLiteral("A1")},
                                    {QStringLiteral("lastSyncedAt"), QDateTime::currentDateTimeUtc()}});
            // An ordinary number, the largest signed 64-bit one, one too large for 64 bits, and
            // one that is no number.
            const char* const ids[] = {"123", "9223372036854775807", "99999999999999999999", "x1"};
            for (const char* id : ids) {
                Object s(c.classes[1]);
                s.setValue(u"id", QString::fromLatin1(id));
                s.setValue(u"text", QStringLiteral("text %1").arg(QString::fromLatin1(id)));
                // Only "x1" has no account, which gives the migration a null link to meet; the
                // other three link to A1.
                s.setLink(u"account", QString::fromLatin1(id) == QLatin1String("x1") ? Object() : acc);
                Object tag(c.classes[2]);
                tag.setValue(u"name", QStringLiteral("t-%1").arg(QString::fromLatin1(id)));
                s.list(u"tags").append(tag);
                r->add(s);
            }
            r->create(QStringLiteral("Gone"), {{QStringLiteral("x"), QStringLiteral("bye")}});
        }));
    }

    // The callback keeps the pointer, not the count, so the caller's int must live as long as the
    // configuration is used. Using one int for two opens shows whether the second ran the callback
    // again.
    Configuration versionTwoConfig(int* runs) {
        Configuration c{path, 2, versionTwo(), {}};
        c.migration = [runs](Migration& m, quint64 oldVersion) {
            ++*runs;
            EXPECT_EQ(oldVersion, 1u);
            EXPECT_EQ(m.newSchemaVersion(), 2u);
            // An invalid QVariant stores null in the optional date.
            m.enumerateObjects(QStringLiteral("Account"), [](const MigrationObject&, MigrationObject& n) {
                n.setValue(QStringLiteral("lastSyncedAt"), QVariant());
            });
            // The link exists only in the old object, so the account's id is read through `o` and
            // written to `n`. For "x1" the link is null and "accountId" keeps its empty default.
            m.enumerateObjects(QStringLiteral("Status"), [](const MigrationObject& o, MigrationObject& n) {
                const MigrationObject account = o.link(QStringLiteral("account"));
                if (!account.isNull())
                    n.setValue(QStringLiteral("accountId"), account.value(QStringLiteral("id")));
                bool ok = false;
                // toLongLong() clears `ok` both for text and for overflow. So
                // "9223372036854775807" is stored as a number, while "99999999999999999999" and
                // "x1" keep the default -1.
                const qlonglong v = o.value(QStringLiteral("id")).toString().toLongLong(&ok);
                if (ok)
                    n.setValue(QStringLiteral("idValue"), v);
            });
            // A class that version 2 dropped can still be read: the old row comes with a null new
            // object, so there is nothing to write to.
            m.enumerateObjects(QStringLiteral("Gone"), [](const MigrationObject& o, MigrationObject& n) {
                EXPECT_EQ(o.value(QStringLiteral("x")).toString(), QStringLiteral("bye"));
                EXPECT_TRUE(n.isNull());
            });
        };
        return c;
    }

    // Deletes the directory and the store file in it when the fixture is destroyed.
    QTemporaryDir dir;
    QString path;
};

TEST_F(MigrationTest, FromVersionNToNPlusOne) {
    writeVersionOne();
    int runs = 0;
    StoreError error;
    RealmRef r = Realm::open(versionTwoConfig(&runs), &error);
    ASSERT_TRUE(r) << error.message.toStdString();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(r->schemaVersion(), 2u);

    Results statuses = r->objects(QStringLiteral("Status"));
    ASSERT_EQ(statuses.count(), 4);
    // What the callback must make of each id: the last two rows show the default -1, and "x1" also
    // the empty account.
    const struct {
        const char* id;
        const char* account;
        qint64 idValue;
    } expected[] = {
        {"123", "A1", 123},
        {"9223372036854775807", "A1", 9223372036854775807LL},
        {"99999999999999999999", "A1", -1},
        {"x1", "", -1},
    };
    for (const auto& e : expected) {
        Object s = statuses.filter(QStringLiteral("id == %@"), {QString::fromLatin1(e.id)}).first();
        ASSERT_FALSE(s.isNull()) << e.id;
        EXPECT_EQ(s.string(u"accountId"), QString::fromLatin1(e.account)) << e.id;
        EXPECT_EQ(s.integer(u"idValue"), e.idValue) << e.id;
        // The callback never touches the text or the tags; having the same name in both versions
        // is enough for them to be carried over, list entries included.
        EXPECT_EQ(s.string(u"text"), QStringLiteral("text %1").arg(QString::fromLatin1(e.id)));
        ASSERT_EQ(s.list(u"tags").count(), 1);
        EXPECT_EQ(s.list(u"tags").at(0).string(u"name"), QStringLiteral("t-%1").arg(QString::fromLatin1(e.id)));
    }
    EXPECT_FALSE(r->object(QStringLiteral("Account"), QStringLiteral("A1")).value(u"lastSyncedAt").isValid());
    EXPECT_EQ(r->objects(QStringLiteral("Column")).count(), 0);
    // An object created with no values must take the new default, true.
    ASSERT_FALSE(r->safeWrite([&] { r->create(QStringLiteral("Column"), {}); }));
    EXPECT_TRUE(r->objects(QStringLiteral("Column")).first().boolean(u"showRetweets"));
    // Either answer will do for a dropped class: null results or empty ones. The null test comes
    // first, so count() is not called on null results.
    EXPECT_TRUE(r->objects(QStringLiteral("Gone")).isNull() || r->objects(QStringLiteral("Gone")).count() == 0);

    // The migration runs once: the file now carries version 2.
    statuses = Results();
    // The results are released before the realm, so that the next open reads the version from the
    // file.
    r.reset();
    r = Realm::open(versionTwoConfig(&runs), &error);
    ASSERT_TRUE(r);
    EXPECT_EQ(runs, 1);
}

// Where no file exists there are no old rows, so the open creates it at version 2 without calling
// the callback. Opening that file as version 1 then fails with a Schema error, not a Migration
// one.
TEST_F(MigrationTest, NewFileRunsNoMigrationAndNewerFileIsRefused) {
    int runs = 0;
    RealmRef r = Realm::open(versionTwoConfig(&runs));
    ASSERT_TRUE(r);
    EXPECT_EQ(runs, 0);
    r.reset();
    Configuration older{path, 1, versionOne(), {}};
    StoreError error;
    EXPECT_FALSE(Realm::open(older, &error));
    EXPECT_EQ(error.kind, StoreError::Kind::Schema);
}

TEST_F(MigrationTest, FailedMigrationIsReportedAndLeavesTheFileAsItWas) {
    writeVersionOne();
    // Version 2 makes the new, still empty "accountId" a primary key: the copied rows collide.
    QList<ClassRef> classes = versionTwo();
    // The schemas are shared as const, so changing the key means building a new one from the same
    // properties. With no callback to fill "accountId", all four statuses would have the same
    // empty key.
    QList<Property> props = classes[1]->properties();
    classes[1] = std::make_shared<const ObjectSchema>(QStringLiteral("Status"), props, QStringLiteral("accountId"));
    Configuration c{path, 2, classes, {}};
    StoreError error;
    EXPECT_FALSE(Realm::open(c, &error));
    EXPECT_EQ(error.kind, StoreError::Kind::Migration);
    EXPECT_FALSE(error.message.isEmpty());

    // An open as version 1 is refused once a file carries version 2, so its success here shows
    // that the version was left alone too. The filter follows the old link: three statuses have
    // A1, and "x1" has no account.
    Configuration one{path, 1, versionOne(), {}};
    RealmRef r = Realm::open(one, &error);
    ASSERT_TRUE(r) << error.message.toStdString();
    EXPECT_EQ(r->objects(QStringLiteral("Status")).count(), 4);
    EXPECT_EQ(r->objects(QStringLiteral("Status")).filter(QStringLiteral("account.id == 'A1'")).count(), 3);
}

} // namespace

// The schema's text kept in a file is Qt's compact JSON of it, as files of every earlier version
// hold it: a file of the same classes opens without a migration.
TEST(SchemaText, IsQtsCompactJsonOfTheClasses) {
    // Names with a quote, a backslash, a tab and a non-ASCII letter test the escaping. The
    // properties add kinds that the other lists may lack, and "Empty" gives an empty property
    // list.
    const QList<ClassRef> odd = {
        std::make_shared<const ObjectSchema>(
            QStringLiteral("Every\"kind\\"),
            QList<Property>{
                Property::text(QStringLiteral("id")).indexedCopy(),
                Property::optionalReal(QStringLiteral("r\u00e9el")),
                Property::valueList(QStringLiteral("words"), PropertyType::Text),
                Property::link(QStringLiteral("owner"), QStringLiteral("Owner"), Ownership::Owned),
                Property::linkingObjects(QStringLiteral("holders"), QStringLiteral("Holder"), QStringLiteral("held")),
                Property::optionalData(QStringLiteral("tab\there")),
            },
            QStringLiteral("id")),
        std::make_shared<const ObjectSchema>(QStringLiteral("Empty"), QList<Property>{}),
    };
    // The last entry is a schema with no classes at all.
    for (const QList<ClassRef>& classes : {testClasses(), versionOne(), versionTwo(), odd, QList<ClassRef>{}}) {
        // Compared byte for byte, so key order, spacing and escapes all count, not just equal JSON
        // values.
        const QByteArray expected = QJsonDocument(schemaToJson(classes)).toJson(QJsonDocument::Compact);
        EXPECT_EQ(schemaJsonText(classes), expected);
    }
}
