// The object store against plain SQLite, side by side in one run:
//  (a) writing a 200-status page (author, entities, media, quoted status) into a stored timeline
//      and delivering the list's change set, vs. raw prepared-statement inserts of the same rows;
//  (b) opening a 5,000-status timeline and reading the 30 rows a screen shows, vs. raw reads;
//  (c) a commit that changes one status of an observed 5,000-row list: one modification delivered.
// Compare the times of each pair; the counters report rows and change sets.

#include "store/Realm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

using namespace nuvra::store;

namespace {

const QString kAccount = QStringLiteral("1001");

QList<ClassRef> benchClasses() {
    static const QList<ClassRef> classes = [] {
        QList<ClassRef> c;
        c << std::make_shared<const ObjectSchema>(QStringLiteral("User"), QList<Property>{
                 Property::text(QStringLiteral("id")), Property::text(QStringLiteral("name")),
                 Property::text(QStringLiteral("screenName")), Property::optionalText(QStringLiteral("profileImageUrl")),
                 Property::boolean(QStringLiteral("verified")), Property::int64(QStringLiteral("followersCount")),
                 Property::text(QStringLiteral("userDescription"))});
        c << std::make_shared<const ObjectSchema>(QStringLiteral("UrlEntity"), QList<Property>{
                 Property::int64(QStringLiteral("start")), Property::int64(QStringLiteral("end")),
                 Property::text(QStringLiteral("url")), Property::text(QStringLiteral("displayUrl")),
                 Property::text(QStringLiteral("expandedUrl")), Property::boolean(QStringLiteral("isDisplayEntity"))});
        c << std::make_shared<const ObjectSchema>(QStringLiteral("HashtagEntity"), QList<Property>{
                 Property::int64(QStringLiteral("start")), Property::int64(QStringLiteral("end")),
                 Property::text(QStringLiteral("text")), Property::boolean(QStringLiteral("isDisplayEntity"))});
        c << std::make_shared<const ObjectSchema>(QStringLiteral("VideoEntityVariant"), QList<Property>{
                 Property::int64(QStringLiteral("bitrate")), Property::optionalText(QStringLiteral("contentType")),
                 Property::optionalText(QStringLiteral("url"))});
        c << std::make_shared<const ObjectSchema>(QStringLiteral("MediaEntity"), QList<Property>{
                 Property::text(QStringLiteral("id")), Property::int64(QStringLiteral("start")), Property::int64(QStringLiteral("end")),
                 Property::text(QStringLiteral("url")), Property::text(QStringLiteral("mediaUrl")), Property::int64(QStringLiteral("type")),
                 Property::real(QStringLiteral("aspectRatio")),
                 Property::list(QStringLiteral("variants"), QStringLiteral("VideoEntityVariant"), Ownership::Owned)});
        c << std::make_shared<const ObjectSchema>(QStringLiteral("Status"), QList<Property>{
                 Property::text(QStringLiteral("accountId")), Property::text(QStringLiteral("id")), Property::int64(QStringLiteral("idValue"), -1),
                 Property::link(QStringLiteral("user"), QStringLiteral("User"), Ownership::Owned),
                 Property::optionalDate(QStringLiteral("timestamp")), Property::text(QStringLiteral("text")),
                 Property::text(QStringLiteral("displayText")), Property::int64(QStringLiteral("retweetCount"), -1),
                 Property::int64(QStringLiteral("likeCount"), -1), Property::boolean(QStringLiteral("likedByMe")),
                 Property::optionalText(QStringLiteral("inReplyToStatusId")), Property::text(QStringLiteral("source")),
                 Property::list(QStringLiteral("urlEntities"), QStringLiteral("UrlEntity"), Ownership::Owned),
                 Property::list(QStringLiteral("hashtagEntities"), QStringLiteral("HashtagEntity"), Ownership::Owned),
                 Property::list(QStringLiteral("mediaEntities"), QStringLiteral("MediaEntity"), Ownership::Owned),
                 Property::link(QStringLiteral("retweetedStatus"), QStringLiteral("Status"), Ownership::Owned),
                 Property::link(QStringLiteral("quotedStatus"), QStringLiteral("Status"), Ownership::Owned)});
        c << std::make_shared<const ObjectSchema>(QStringLiteral("HomeTimeline"), QList<Property>{
                 Property::text(QStringLiteral("accountId")), Property::list(QStringLiteral("statuses"), QStringLiteral("Status")),
                 Property::optionalDate(QStringLiteral("lastUpdate"))}, QStringLiteral("accountId"));
        return c;
    }();
    return classes;
}

ClassRef cls(const char* name) {
    for (const ClassRef& c : benchClasses())
        if (c->name() == QLatin1String(name))
            return c;
    return nullptr;
}

// --- the data of one status, as plain values (what both sides write)
struct UserData { QString id, name, screenName, image, description; bool verified; qint64 followers; };
struct UrlData { qint64 start, end; QString url, displayUrl, expandedUrl; };
struct StatusData {
    qint64 id;
    UserData user;
    QString text, source;
    QDateTime timestamp;
    qint64 likes, retweets;
    UrlData url;
    QString hashtag;
    QString mediaUrl;
    qint64 quotedId;
    UserData quotedUser;
    QString quotedText;
};

StatusData statusData(qint64 id) {
    StatusData s;
    s.id = id;
    s.user = {QString::number(500 + id % 50), QStringLiteral("Author %1").arg(id % 50), QStringLiteral("author%1").arg(id % 50),
              QStringLiteral("https://pbs.example/profile/%1.jpg").arg(id % 50), QStringLiteral("Writes about things #%1").arg(id), id % 3 == 0, 1000 + id};
    s.text = QStringLiteral("Status number %1 about #topic with a link https://t.co/abc%1 and some more words to be realistic").arg(id);
    s.source = QStringLiteral("<a href=\"https://example.com\">Example Client</a>");
    s.timestamp = QDateTime::fromMSecsSinceEpoch(1700000000000 + id * 1000, Qt::UTC);
    s.likes = id % 17;
    s.retweets = id % 5;
    s.url = {40, 63, QStringLiteral("https://t.co/abc%1").arg(id), QStringLiteral("example.com/a/%1").arg(id),
             QStringLiteral("https://example.com/a/%1").arg(id)};
    s.hashtag = QStringLiteral("topic");
    s.mediaUrl = QStringLiteral("https://pbs.example/media/%1.jpg").arg(id);
    s.quotedId = id + 50000000;
    s.quotedUser = {QString::number(900 + id % 30), QStringLiteral("Quoted %1").arg(id % 30), QStringLiteral("quoted%1").arg(id % 30),
                    QString(), QString(), false, 10};
    s.quotedText = QStringLiteral("The quoted status %1 https://t.co/q%1").arg(id);
    return s;
}

Object userObject(const UserData& u) {
    Object o(cls("User"));
    o.setValue(0, u.id);
    o.setValue(1, u.name);
    o.setValue(2, u.screenName);
    o.setValue(3, u.image.isEmpty() ? QVariant() : QVariant(u.image));
    o.setValue(4, u.verified);
    o.setValue(5, u.followers);
    o.setValue(6, u.description);
    return o;
}

Object urlObject(const UrlData& d) {
    Object o(cls("UrlEntity"));
    o.setValue(0, d.start);
    o.setValue(1, d.end);
    o.setValue(2, d.url);
    o.setValue(3, d.displayUrl);
    o.setValue(4, d.expandedUrl);
    o.setValue(5, true);
    return o;
}

Object statusObject(const StatusData& d) {
    Object s(cls("Status"));
    s.setValue(0, kAccount);
    s.setValue(1, QString::number(d.id));
    s.setValue(2, d.id);
    s.setLink(3, userObject(d.user));
    s.setValue(4, d.timestamp);
    s.setValue(5, d.text);
    s.setValue(6, d.text);
    s.setValue(7, d.retweets);
    s.setValue(8, d.likes);
    s.setValue(11, d.source);
    s.list(12).append(urlObject(d.url));
    Object tag(cls("HashtagEntity"));
    tag.setValue(0, 20);
    tag.setValue(1, 26);
    tag.setValue(2, d.hashtag);
    tag.setValue(3, true);
    s.list(13).append(tag);
    Object media(cls("MediaEntity"));
    media.setValue(0, QString::number(d.id * 7));
    media.setValue(3, d.url.url);
    media.setValue(4, d.mediaUrl);
    media.setValue(5, 1);
    media.setValue(6, 1.7777);
    for (int v = 0; v < 2; ++v) {
        Object variant(cls("VideoEntityVariant"));
        variant.setValue(0, 832000 * (v + 1));
        variant.setValue(1, QStringLiteral("video/mp4"));
        variant.setValue(2, d.mediaUrl + QStringLiteral("/v%1.mp4").arg(v));
        media.list(7).append(variant);
    }
    s.list(14).append(media);
    Object quoted(cls("Status"));
    quoted.setValue(0, kAccount);
    quoted.setValue(1, QString::number(d.quotedId));
    quoted.setValue(2, d.quotedId);
    quoted.setLink(3, userObject(d.quotedUser));
    quoted.setValue(5, d.quotedText);
    quoted.setValue(6, d.quotedText);
    quoted.setValue(7, 0);
    quoted.setValue(8, 0);
    quoted.list(12).append(urlObject({24, 45, QStringLiteral("https://t.co/q%1").arg(d.id), QStringLiteral("q.example/%1").arg(d.id),
                                      QStringLiteral("https://q.example/%1").arg(d.id)}));
    s.setLink(16, quoted);
    return s;
}

Configuration benchConfig(const QString& path) { return Configuration{path, 1, benchClasses(), {}}; }

void spinUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// --- raw SQLite: the same tables, written and read with hand-made prepared statements
struct Raw {
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> stmts;
    explicit Raw(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("CREATE TABLE IF NOT EXISTS user(id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT, name TEXT, screenName TEXT, image TEXT, verified INTEGER, followers INTEGER, description TEXT)");
        exec("CREATE TABLE IF NOT EXISTS url(id INTEGER PRIMARY KEY AUTOINCREMENT, start INTEGER, end INTEGER, url TEXT, displayUrl TEXT, expandedUrl TEXT, display INTEGER)");
        exec("CREATE TABLE IF NOT EXISTS hashtag(id INTEGER PRIMARY KEY AUTOINCREMENT, start INTEGER, end INTEGER, text TEXT, display INTEGER)");
        exec("CREATE TABLE IF NOT EXISTS variant(id INTEGER PRIMARY KEY AUTOINCREMENT, bitrate INTEGER, contentType TEXT, url TEXT)");
        exec("CREATE TABLE IF NOT EXISTS media(id INTEGER PRIMARY KEY AUTOINCREMENT, mid TEXT, start INTEGER, end INTEGER, url TEXT, mediaUrl TEXT, type INTEGER, aspect REAL)");
        exec("CREATE TABLE IF NOT EXISTS status(id INTEGER PRIMARY KEY AUTOINCREMENT, accountId TEXT, sid TEXT, idValue INTEGER, user INTEGER, timestamp INTEGER, text TEXT, displayText TEXT, retweets INTEGER, likes INTEGER, liked INTEGER, reply TEXT, source TEXT, retweeted INTEGER, quoted INTEGER)");
        exec("CREATE INDEX IF NOT EXISTS status_user ON status(user)");
        exec("CREATE INDEX IF NOT EXISTS status_quoted ON status(quoted)");
        exec("CREATE TABLE IF NOT EXISTS list(kind INTEGER, owner INTEGER, pos INTEGER, target INTEGER, PRIMARY KEY(kind, owner, pos)) WITHOUT ROWID");
        exec("CREATE INDEX IF NOT EXISTS list_target ON list(target)");
    }
    ~Raw() {
        for (auto* s : stmts)
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        stmts.push_back(s);
        return s;
    }
    static void text(sqlite3_stmt* s, int i, const QString& v) {
        if (v.isNull()) {
            sqlite3_bind_null(s, i);
            return;
        }
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    static qint64 run(sqlite3* db, sqlite3_stmt* s) {
        sqlite3_step(s);
        sqlite3_reset(s);
        return sqlite3_last_insert_rowid(db);
    }
    static QString col(sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    }
};

struct RawWriter {
    Raw& raw;
    sqlite3_stmt *user, *url, *hashtag, *variant, *media, *status, *list;
    qint64 nextTop = 0;
    explicit RawWriter(Raw& r) : raw(r) {
        user = r.prepare("INSERT INTO user(uid,name,screenName,image,verified,followers,description) VALUES(?,?,?,?,?,?,?)");
        url = r.prepare("INSERT INTO url(start,end,url,displayUrl,expandedUrl,display) VALUES(?,?,?,?,?,?)");
        hashtag = r.prepare("INSERT INTO hashtag(start,end,text,display) VALUES(?,?,?,?)");
        variant = r.prepare("INSERT INTO variant(bitrate,contentType,url) VALUES(?,?,?)");
        media = r.prepare("INSERT INTO media(mid,start,end,url,mediaUrl,type,aspect) VALUES(?,?,?,?,?,?,?)");
        status = r.prepare("INSERT INTO status(accountId,sid,idValue,user,timestamp,text,displayText,retweets,likes,liked,reply,source,retweeted,quoted) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        list = r.prepare("INSERT INTO list(kind,owner,pos,target) VALUES(?,?,?,?)");
    }
    qint64 addUser(const UserData& u) {
        Raw::text(user, 1, u.id); Raw::text(user, 2, u.name); Raw::text(user, 3, u.screenName);
        Raw::text(user, 4, u.image.isEmpty() ? QString() : u.image);
        sqlite3_bind_int(user, 5, u.verified); sqlite3_bind_int64(user, 6, u.followers); Raw::text(user, 7, u.description);
        return Raw::run(raw.db, user);
    }
    qint64 addUrl(const UrlData& d) {
        sqlite3_bind_int64(url, 1, d.start); sqlite3_bind_int64(url, 2, d.end); Raw::text(url, 3, d.url);
        Raw::text(url, 4, d.displayUrl); Raw::text(url, 5, d.expandedUrl); sqlite3_bind_int(url, 6, 1);
        return Raw::run(raw.db, url);
    }
    void link(int kind, qint64 owner, qint64 pos, qint64 target) {
        sqlite3_bind_int(list, 1, kind); sqlite3_bind_int64(list, 2, owner); sqlite3_bind_int64(list, 3, pos); sqlite3_bind_int64(list, 4, target);
        Raw::run(raw.db, list);
    }
    qint64 addStatus(qint64 idValue, qint64 userRow, const QDateTime& ts, const QString& text, qint64 rts, qint64 likes,
                     const QString& source, qint64 quoted) {
        Raw::text(status, 1, kAccount); Raw::text(status, 2, QString::number(idValue)); sqlite3_bind_int64(status, 3, idValue);
        sqlite3_bind_int64(status, 4, userRow);
        if (ts.isValid()) sqlite3_bind_int64(status, 5, ts.toMSecsSinceEpoch()); else sqlite3_bind_null(status, 5);
        Raw::text(status, 6, text); Raw::text(status, 7, text); sqlite3_bind_int64(status, 8, rts); sqlite3_bind_int64(status, 9, likes);
        sqlite3_bind_int(status, 10, 0); sqlite3_bind_null(status, 11); Raw::text(status, 12, source); sqlite3_bind_null(status, 13);
        if (quoted > 0) sqlite3_bind_int64(status, 14, quoted); else sqlite3_bind_null(status, 14);
        return Raw::run(raw.db, status);
    }
    qint64 write(const StatusData& d) {
        const qint64 qUser = addUser(d.quotedUser);
        const qint64 quoted = addStatus(d.quotedId, qUser, QDateTime(), d.quotedText, 0, 0, QString(), 0);
        const qint64 qUrl = addUrl({24, 45, QStringLiteral("https://t.co/q%1").arg(d.id), QStringLiteral("q.example/%1").arg(d.id),
                                    QStringLiteral("https://q.example/%1").arg(d.id)});
        link(1, quoted, 0, qUrl);
        const qint64 u = addUser(d.user);
        const qint64 s = addStatus(d.id, u, d.timestamp, d.text, d.retweets, d.likes, d.source, quoted);
        link(1, s, 0, addUrl(d.url));
        sqlite3_bind_int64(hashtag, 1, 20); sqlite3_bind_int64(hashtag, 2, 26); Raw::text(hashtag, 3, d.hashtag); sqlite3_bind_int(hashtag, 4, 1);
        link(2, s, 0, Raw::run(raw.db, hashtag));
        Raw::text(media, 1, QString::number(d.id * 7)); sqlite3_bind_int64(media, 2, 0); sqlite3_bind_int64(media, 3, 0);
        Raw::text(media, 4, d.url.url); Raw::text(media, 5, d.mediaUrl); sqlite3_bind_int(media, 6, 1); sqlite3_bind_double(media, 7, 1.7777);
        const qint64 m = Raw::run(raw.db, media);
        link(3, s, 0, m);
        for (int v = 0; v < 2; ++v) {
            sqlite3_bind_int64(variant, 1, 832000 * (v + 1)); Raw::text(variant, 2, QStringLiteral("video/mp4"));
            Raw::text(variant, 3, d.mediaUrl + QStringLiteral("/v%1.mp4").arg(v));
            link(4, m, v, Raw::run(raw.db, variant));
        }
        return s;
    }
};

// (a) ----------------------------------------------------------------------------------------

void BM_WritePage_Store(benchmark::State& state) {
    QTemporaryDir dir;
    RealmRef realm = Realm::open(benchConfig(dir.filePath(QStringLiteral("a.realm"))));
    Object timeline = realm->getOrCreate(QStringLiteral("HomeTimeline"), kAccount);
    Results rows = timeline.list(u"statuses").asResults().distinct({QStringLiteral("id")});
    int deliveries = 0;
    qsizetype inserted = 0;
    NotificationToken token = rows.observe([&](const CollectionChange& c) {
        ++deliveries;
        inserted += c.insertions.size();
    });
    spinUntil([&] { return deliveries == 1; });
    qint64 next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Object> page; // what the JSON mapping hands over
        page.reserve(200);
        for (int i = 0; i < 200; ++i)
            page.push_back(statusObject(statusData(next + 199 - i)));
        next += 200;
        const int before = deliveries;
        state.ResumeTiming();
        MaybeError error = realm->safeWrite([&] {
            timeline.list(u"statuses").insert(0, page);
            timeline.setValue(u"lastUpdate", QDateTime::currentDateTimeUtc());
        });
        if (error)
            state.SkipWithError(error->message.toUtf8().constData());
        spinUntil([&] { return deliveries > before; });
    }
    state.counters["insertions_per_page"] = double(inserted) / double(state.iterations());
    state.counters["rows"] = double(rows.count());
}

void BM_WritePage_RawSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    Raw raw(dir.filePath(QStringLiteral("a.sqlite")));
    RawWriter writer(raw);
    qint64 next = 1, top = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<StatusData> page;
        page.reserve(200);
        for (int i = 0; i < 200; ++i)
            page.push_back(statusData(next + 199 - i));
        next += 200;
        state.ResumeTiming();
        raw.exec("BEGIN IMMEDIATE");
        top -= 200;
        for (int i = 0; i < 200; ++i)
            writer.link(0, 1, top + i, writer.write(page[size_t(i)]));
        raw.exec("COMMIT");
    }
}

// (b) ----------------------------------------------------------------------------------------

struct Fixture5000 {
    QTemporaryDir dir;
    QString storePath, rawPath;
    Fixture5000() {
        storePath = dir.filePath(QStringLiteral("b.realm"));
        rawPath = dir.filePath(QStringLiteral("b.sqlite"));
        RealmRef realm = Realm::open(benchConfig(storePath));
        Object timeline = realm->getOrCreate(QStringLiteral("HomeTimeline"), kAccount);
        Raw raw(rawPath);
        RawWriter writer(raw);
        raw.exec("BEGIN");
        realm->safeWrite([&] {
            std::vector<Object> page;
            for (int i = 0; i < 5000; ++i) {
                const StatusData d = statusData(5000 - i);
                page.push_back(statusObject(d));
                writer.link(0, 1, i, writer.write(d));
            }
            timeline.list(u"statuses").append(page);
        });
        raw.exec("COMMIT");
    }
};

Fixture5000& fixture5000() {
    static Fixture5000 f;
    return f;
}

// Reads what a timeline screen shows first. `cold`: the timeline's list changes before each
// opening, so no earlier evaluation of it can be reused.
void openTimelineRead30(benchmark::State& state, bool cold) {
    Fixture5000& f = fixture5000();
    qint64 checksum = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            // A page written into the timeline and taken out again: the list itself changed.
            RealmRef writer = Realm::open(benchConfig(f.storePath));
            Object timeline = writer->object(QStringLiteral("HomeTimeline"), kAccount);
            writer->safeWrite([&] { timeline.list(u"statuses").remove(4999); });
            writer->safeWrite([&] { timeline.list(u"statuses").append(writer->objects(QStringLiteral("Status")).filter(QStringLiteral("idValue == 1")).first()); });
            timeline = Object();
            writer.reset();
            state.ResumeTiming();
        }
        RealmRef realm = Realm::open(benchConfig(f.storePath));
        Object timeline = realm->object(QStringLiteral("HomeTimeline"), kAccount);
        // As a timeline screen builds its rows: the stored list, distinct by status id.
        Results rows = timeline.list(u"statuses").asResults().distinct({QStringLiteral("id")});
        for (int i = 0; i < 30; ++i) {
            const Object s = rows.at(i);
            const Object user = s.link(3);
            checksum += s.string(6).size() + user.string(1).size() + user.string(2).size() + user.string(3).size();
            checksum += s.date(4).toMSecsSinceEpoch() % 7 + s.integer(7) + s.integer(8) + s.boolean(9);
            checksum += s.link(15).isNull() ? 0 : 1;
            const List urls = s.list(12);
            for (qsizetype k = 0; k < urls.count(); ++k)
                checksum += urls.at(k).integer(0) + urls.at(k).string(3).size();
            const List media = s.list(14);
            for (qsizetype k = 0; k < media.count(); ++k)
                checksum += media.at(k).string(4).size() + media.at(k).integer(5);
            const Object quoted = s.link(16);
            if (!quoted.isNull())
                checksum += quoted.string(6).size() + quoted.link(3).string(1).size();
        }
        benchmark::DoNotOptimize(checksum);
    }
}

void BM_OpenTimelineRead30_Store(benchmark::State& state) { openTimelineRead30(state, false); }
void BM_OpenTimelineRead30_Store_AfterTheListChanged(benchmark::State& state) { openTimelineRead30(state, true); }

void BM_OpenTimelineRead30_RawSqlite(benchmark::State& state) {
    Fixture5000& f = fixture5000();
    qint64 checksum = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(f.rawPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        auto prep = [&](const char* sql) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
            return s;
        };
        sqlite3_stmt* rows = prep("SELECT s.id, s.displayText, s.timestamp, s.retweets, s.likes, s.liked, s.retweeted, s.quoted, "
                                  "u.name, u.screenName, u.image FROM list l JOIN status s ON s.id=l.target "
                                  "LEFT JOIN user u ON u.id=s.user WHERE l.kind=0 AND l.owner=1 ORDER BY l.pos LIMIT 30");
        sqlite3_stmt* urls = prep("SELECT u.start, u.displayUrl FROM list l JOIN url u ON u.id=l.target WHERE l.kind=1 AND l.owner=? ORDER BY l.pos");
        sqlite3_stmt* media = prep("SELECT m.mediaUrl, m.type FROM list l JOIN media m ON m.id=l.target WHERE l.kind=3 AND l.owner=? ORDER BY l.pos");
        sqlite3_stmt* quoted = prep("SELECT s.displayText, u.name FROM status s LEFT JOIN user u ON u.id=s.user WHERE s.id=?");
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(rows, 0);
            checksum += Raw::col(rows, 1).size() + Raw::col(rows, 8).size() + Raw::col(rows, 9).size() + Raw::col(rows, 10).size();
            checksum += QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(rows, 2), Qt::UTC).toMSecsSinceEpoch() % 7
                + sqlite3_column_int64(rows, 3) + sqlite3_column_int64(rows, 4) + sqlite3_column_int64(rows, 5);
            checksum += sqlite3_column_type(rows, 6) == SQLITE_NULL ? 0 : 1;
            sqlite3_bind_int64(urls, 1, id);
            while (sqlite3_step(urls) == SQLITE_ROW)
                checksum += sqlite3_column_int64(urls, 0) + Raw::col(urls, 1).size();
            sqlite3_reset(urls);
            sqlite3_bind_int64(media, 1, id);
            while (sqlite3_step(media) == SQLITE_ROW)
                checksum += Raw::col(media, 0).size() + sqlite3_column_int64(media, 1);
            sqlite3_reset(media);
            if (sqlite3_column_type(rows, 7) != SQLITE_NULL) {
                sqlite3_bind_int64(quoted, 1, sqlite3_column_int64(rows, 7));
                if (sqlite3_step(quoted) == SQLITE_ROW)
                    checksum += Raw::col(quoted, 0).size() + Raw::col(quoted, 1).size();
                sqlite3_reset(quoted);
            }
        }
        for (sqlite3_stmt* s : {rows, urls, media, quoted})
            sqlite3_finalize(s);
        sqlite3_close(db);
        benchmark::DoNotOptimize(checksum);
    }
}

// (c) ----------------------------------------------------------------------------------------

void BM_ModifyOneObserved_Store(benchmark::State& state) {
    Fixture5000& f = fixture5000();
    RealmRef realm = Realm::open(benchConfig(f.storePath));
    Object timeline = realm->object(QStringLiteral("HomeTimeline"), kAccount);
    Results rows = timeline.list(u"statuses").asResults().distinct({QStringLiteral("id")});
    int deliveries = 0;
    CollectionChange last;
    NotificationToken token = rows.observe([&](const CollectionChange& c) {
        ++deliveries;
        last = c;
    });
    spinUntil([&] { return deliveries == 1; });
    Object target = rows.at(2500);
    qint64 likes = 0;
    for (auto _ : state) {
        const int before = deliveries;
        realm->safeWrite([&] { target.setValue(8, ++likes); });
        spinUntil([&] { return deliveries > before; });
    }
    if (last.modifications != QList<int>{2500} || !last.insertions.isEmpty() || !last.deletions.isEmpty())
        state.SkipWithError("the change set was not one modification");
    state.counters["modifications"] = double(last.modifications.size());
    state.counters["rows"] = double(rows.count());
}

void BM_ModifyOneObserved_RawSqliteUpdate(benchmark::State& state) {
    Fixture5000& f = fixture5000();
    Raw raw(f.rawPath);
    sqlite3_stmt* update = raw.prepare("UPDATE status SET likes=? WHERE id=(SELECT target FROM list WHERE kind=0 AND owner=1 ORDER BY pos LIMIT 1 OFFSET 2500)");
    qint64 likes = 0;
    for (auto _ : state) {
        raw.exec("BEGIN IMMEDIATE");
        sqlite3_bind_int64(update, 1, ++likes);
        Raw::run(raw.db, update);
        raw.exec("COMMIT");
    }
}

} // namespace

BENCHMARK(BM_WritePage_Store)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_WritePage_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_OpenTimelineRead30_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTimelineRead30_Store_AfterTheListChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTimelineRead30_RawSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModifyOneObserved_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModifyOneObserved_RawSqliteUpdate)->Unit(benchmark::kMicrosecond);
