/*
 * Supplies what the store tests share: a schema, builders for objects of it, a fixture that opens
 * a store in a temporary directory, and helpers for inspecting results. testClasses() defines the
 * schema once; cls() looks classes up in it for the builders, and StoreTest puts the same list
 * into its configuration, so built objects and the opened store agree on their classes. The
 * builders touch no store: a test adds the objects itself. Change notifications come through the
 * event loop, so a test has to run it with spin() or spinUntil() before expecting them.
 */
#pragma once

#include "store/Notifications.h"
#include "store/Realm.h"
#include "support/EventLoopWaits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <sqlite3.h>

namespace storetest {

using namespace nuvra::store;

// A small model in the shape of the application's: statuses with an author, entities, media,
// nested retweeted and quoted statuses, timelines holding ordered lists of statuses, and accounts
// with a primary key.
inline QList<ClassRef> testClasses() {
    // Built on the first call and kept for the whole process, so later callers get the same shared
    // class objects. Classes refer to one another by name, which lets User name Entity before
    // Entity has been listed.
    static const QList<ClassRef> kClasses = [] {
        QList<ClassRef> c;
        c << std::make_shared<const ObjectSchema>(
            QStringLiteral("User"),
            QList<Property>{
                Property::text(QStringLiteral("id")),
                Property::text(QStringLiteral("name")),
                Property::text(QStringLiteral("screenName")),
                Property::list(QStringLiteral("entities"), QStringLiteral("Entity"), Ownership::Owned),
            });
        c << std::make_shared<const ObjectSchema>(QStringLiteral("Entity"),
                                                  QList<Property>{
                                                      Property::int64(QStringLiteral("start")),
                                                      Property::int64(QStringLiteral("end")),
                                                      Property::text(QStringLiteral("text")),
                                                  });
        c << std::make_shared<const ObjectSchema>(QStringLiteral("Variant"),
                                                  QList<Property>{
                                                      Property::int64(QStringLiteral("bitrate")),
                                                      Property::optionalText(QStringLiteral("url")),
                                                  });
        c << std::make_shared<const ObjectSchema>(
            QStringLiteral("Media"),
            QList<Property>{
                Property::text(QStringLiteral("url")),
                Property::int64(QStringLiteral("type")),
                Property::real(QStringLiteral("aspectRatio")),
                Property::list(QStringLiteral("variants"), QStringLiteral("Variant"), Ownership::Owned),
            });
        // No primary key is given here, unlike Timeline and Account, so the id alone does not make
        // a status unique. The author, entities, media and nested statuses are marked Owned. The
        // "timelines" property is the reverse of Timeline's "statuses" list and names both as
        // strings, so renaming either means changing it here too.
        c << std::make_shared<const ObjectSchema>(
            QStringLiteral("Status"),
            QList<Property>{
                Property::text(QStringLiteral("accountId")),
                Property::text(QStringLiteral("id")).indexedCopy(),
                Property::int64(QStringLiteral("idValue"), -1),
                Property::link(QStringLiteral("user"), QStringLiteral("User"), Ownership::Owned),
                Property::optionalDate(QStringLiteral("timestamp")),
                Property::text(QStringLiteral("text")),
                Property::int64(QStringLiteral("likeCount"), -1),
                Property::boolean(QStringLiteral("likedByMe")),
                Property::optionalText(QStringLiteral("inReplyToStatusId")),
                Property::list(QStringLiteral("entities"), QStringLiteral("Entity"), Ownership::Owned),
                Property::list(QStringLiteral("media"), QStringLiteral("Media"), Ownership::Owned),
                Property::link(QStringLiteral("retweetedStatus"), QStringLiteral("Status"), Ownership::Owned),
                Property::link(QStringLiteral("quotedStatus"), QStringLiteral("Status"), Ownership::Owned),
                Property::valueList(QStringLiteral("tags"), PropertyType::Text),
                Property::optionalReal(QStringLiteral("score")),
                Property::optionalData(QStringLiteral("blob")),
                Property::linkingObjects(QStringLiteral("timelines"), QStringLiteral("Timeline"),
                                         QStringLiteral("statuses")),
            });
        // Its statuses list is not marked Owned, in contrast to the lists inside Status: a
        // timeline refers to statuses without owning them. The primary key is the account id,
        // which allows one timeline per account.
        c << std::make_shared<const ObjectSchema>(
            QStringLiteral("Timeline"),
            QList<Property>{
                Property::text(QStringLiteral("accountId")),
                Property::list(QStringLiteral("statuses"), QStringLiteral("Status")),
                Property::optionalDate(QStringLiteral("lastUpdate")),
            },
            QStringLiteral("accountId"));
        c << std::make_shared<const ObjectSchema>(QStringLiteral("Account"),
                                                  QList<Property>{
                                                      Property::text(QStringLiteral("id")),
                                                      Property::text(QStringLiteral("screenName")),
                                                      Property::optionalDate(QStringLiteral("lastSyncedAt")),
                                                  },
                                                  QStringLiteral("id"));
        return c;
    }();
    return kClasses;
}

// The name must match exactly, including case. An unknown name gives a null class, which the
// builders below would pass straight to Object, so a class they use has to be in testClasses().
inline ClassRef cls(const QString& name) {
    for (const ClassRef& c : testClasses())
        if (c->name() == name)
            return c;
    return nullptr;
}

inline Object makeUser(const QString& id, const QString& name, const QString& screenName) {
    Object u(cls(QStringLiteral("User")));
    u.setValue(u"id", id);
    u.setValue(u"name", name);
    u.setValue(u"screenName", screenName);
    return u;
}

inline Object makeEntity(qint64 start, qint64 end, const QString& text) {
    Object e(cls(QStringLiteral("Entity")));
    e.setValue(u"start", start);
    e.setValue(u"end", end);
    e.setValue(u"text", text);
    return e;
}

// With variants = 2 the bitrates are 1000 and 2000, and the addresses are the media's own plus
// "/v0" and "/v1". Zero leaves the list empty.
inline Object makeMedia(const QString& url, int variants) {
    Object m(cls(QStringLiteral("Media")));
    m.setValue(u"url", url);
    m.setValue(u"type", 1);
    m.setValue(u"aspectRatio", 1.5);
    for (int i = 0; i < variants; ++i) {
        Object v(cls(QStringLiteral("Variant")));
        v.setValue(u"bitrate", 1000 * (i + 1));
        v.setValue(u"url", url + QStringLiteral("/v%1").arg(i));
        m.list(u"variants").append(v);
    }
    return m;
}

// Derives its values from the id, so a test can predict them: id 5 gives "5" as text, 5 as
// idValue, a timestamp of 1700000005000 ms and, when no user is passed, a fresh author "u5" named
// "User 5". Sorting by idValue and by timestamp therefore gives the same order. Pass a user to let
// several statuses have the same author.
inline Object makeStatus(const QString& accountId, qint64 id, const QString& text, const Object& user = Object()) {
    Object s(cls(QStringLiteral("Status")));
    s.setValue(u"accountId", accountId);
    s.setValue(u"id", QString::number(id));
    s.setValue(u"idValue", id);
    s.setValue(u"text", text);
    // Replaces the schema's -1, so built statuses have a known count of zero likes.
    s.setValue(u"likeCount", 0);
    s.setValue(u"timestamp", QDateTime::fromMSecsSinceEpoch(1700000000000 + id * 1000, Qt::UTC));
    s.setLink(u"user", user.isNull() ? makeUser(QStringLiteral("u%1").arg(id), QStringLiteral("User %1").arg(id),
                                                QStringLiteral("user%1").arg(id))
                                     : user);
    return s;
}

// A full status as a refresh writes it: author, entities, media with variants, a quoted status.
inline Object makeRichStatus(const QString& accountId, qint64 id) {
    // The entity ranges below are constants and do not move with the length of the id in this
    // text.
    Object s = makeStatus(accountId, id, QStringLiteral("Status %1 with #tag and @someone https://t.co/x").arg(id));
    s.list(u"entities").append(makeEntity(0, 4, QStringLiteral("tag")));
    s.list(u"entities").append(makeEntity(10, 18, QStringLiteral("someone")));
    s.list(u"media").append(makeMedia(QStringLiteral("https://media.example/%1").arg(id), 2));
    // The offset keeps quoted ids apart from those of the outer statuses as long as a test's ids
    // span less than a million: status 7 quotes 1000007, whose author is "u1000007".
    Object quoted = makeStatus(accountId, id + 1000000, QStringLiteral("Quoted %1").arg(id));
    quoted.list(u"entities").append(makeEntity(0, 6, QStringLiteral("quoted")));
    s.setLink(u"quotedStatus", quoted);
    return s;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so tests may use realm
        // without checking it for null.
        ASSERT_TRUE(dir.isValid());
        config.path = dir.filePath(QStringLiteral("default.realm"));
        config.schemaVersion = 1;
        config.classes = testClasses();
        StoreError error;
        realm = Realm::open(config, &error);
        ASSERT_TRUE(realm) << error.message.toStdString();
    }

    // Opens the same path and schema again while the fixture's realm is still held; a test that
    // wants the store closed first must release that one itself. The check is not fatal, because
    // gtest's fatal assertions need a function returning void, so after a failure the caller
    // receives a null reference.
    RealmRef reopen() {
        StoreError error;
        RealmRef r = Realm::open(config, &error);
        EXPECT_TRUE(r) << error.message.toStdString();
        return r;
    }

    // Runs the event loop until `done` holds (notifications are queued to it, some after work on
    // other threads), at most ~5 s.
    template <class Pred>
    static bool spinUntil(Pred done) {
        return waitFor(done, 5000);
    }
    // Handles what is already queued, in five rounds because one event may post another. It does
    // not wait for events still to come: a round ends as soon as the queue is empty. For results
    // that arrive from another thread use spinUntil().
    static void spin() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Declared before realm and so destroyed after it: the fixture lets go of the store before the
    // directory with its files is deleted.
    QTemporaryDir dir;
    Configuration config;
    RealmRef realm;
};

// SQLite's own check of a store file, on a connection of its own: "ok" when the file is sound.
inline QString integrityCheck(const QString& path) {
    sqlite3* db = nullptr;
    QString result;
    // Without the create flag a missing file is reported as an error; SQLite would otherwise make
    // a new empty database, which would pass the check.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open normally still yields a handle, which holds the message and has to be
        // closed like any other; the close at the end serves both branches.
        result = QStringLiteral("cannot open: ") + QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
            result = QString::fromUtf8(sqlite3_errmsg(db));
        QStringList lines;
        // A sound file gives the single row "ok", a damaged one a row per problem. When preparing
        // failed, st is null: the loop is skipped, and finalizing null does nothing.
        while (st && sqlite3_step(st) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (result.isEmpty())
            result = lines.join(QLatin1Char('\n'));
    }
    sqlite3_close(db);
    return result;
}

// Keeps the order of the results, so it can check sorting as well as content. The class must have
// a text property "id", as User, Status and Account do.
inline QStringList ids(const Results& r) {
    QStringList out;
    for (const Object& o : r)
        out << o.string(u"id");
    return out;
}

// The rows a change set leads to from the rows it was computed from: deletions by old index, then
// insertions by new index taken from the new rows `now`. Empty where an index is out of range.
inline std::vector<qint64> rowsAfterChange(std::vector<qint64> rows, const CollectionChange& change,
                                           const std::vector<qint64>& now) {
    QList<int> deletions = change.deletions;
    // Going from the highest index down keeps the remaining old indices valid. From rows 10, 20,
    // 30 with deletions 0 and 2, removing 30 and then 10 leaves 20; the other way round, index 2
    // would be out of range after the first removal.
    std::sort(deletions.begin(), deletions.end(), std::greater<int>());
    for (int i : deletions) {
        if (i < 0 || i >= int(rows.size()))
            return {};
        rows.erase(rows.begin() + i);
    }
    QList<int> insertions = change.insertions;
    // New indices count positions in the final list, so lower ones must be filled first.
    // Continuing with 20 and new rows 40, 20, 50, insertions 0 and 2 give 40, 20 and then 40, 20,
    // 50.
    std::sort(insertions.begin(), insertions.end());
    for (int i : insertions) {
        // An index equal to the current size is accepted, since it appends, but it must also exist
        // in the new rows the value is read from.
        if (i < 0 || i > int(rows.size()) || i >= int(now.size()))
            return {};
        rows.insert(rows.begin() + i, now[size_t(i)]);
    }
    return rows;
}

} // namespace storetest
