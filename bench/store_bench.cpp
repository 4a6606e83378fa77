// The object store as the application uses it, beside plain SQLite with a connection and its
// statements kept open, side by side in one run, over stored home timelines of 1,000, 10,000,
// 50,000 and 200,000 statuses (the model's schema and indexes, the stored-timeline controller's query):
//  (a) storing a 200-status page at the top and delivering its change set to an observer, beside
//      raw inserts of the same rows; counter change_set_ms: the main thread's part;
//  (b) opening the timeline (not yet evaluated) and reading the 30 rows a screen shows first,
//      beside a raw read of the same;
//  (c) one like (Status::updateStoredCopies), end to end: the write, the change set and the
//      update of a table view fed from the store.
// Counters "ratio" compare store and raw within one benchmark.

#include "api/JSON.h"
#include "model/ModelSchema.h"
#include "model/Status.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/TableViewChangeSet.h"
#include "store/Realm.h"
#include "support/HomeTimelineFixture.h"
#include "timelines/PersistedTimelineController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <vector>

using namespace nuvra::api;

using namespace nuvra;
using namespace nuvra::store;

// The initialiser runs before main, so the filter rules are in force before a benchmark starts.
// They drop info messages of the model category and debug messages of the timelines category for
// the whole process, and no timed section spends time on them.
static const bool kQuiet = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("nuvra.model.info=false\nnuvra.timelines.debug=false"));
    return true;
}();

namespace {

// Both sides write under this account: the store makes and finds its home timeline by it, and the
// raw side binds it as accountId.
const QString kAccount = QStringLiteral("1001");

// --- the data of one status, as plain values (what both sides write)
struct UserData {
    QString id, name, screenName, image, description;
    bool verified;
    qint64 followers;
};
struct UrlData {
    qint64 start, end;
    QString url, displayUrl, expandedUrl;
};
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

// Builds a status from its id alone, so the same id gives the same data on each call. The
// remainders spread the values: id 200 gives user 500 ("Author 0"), not verified because 200 % 3
// is 2, 1,200 followers, 13 likes and 0 retweets. Authors repeat after 50 ids, quoted authors
// after 30.
StatusData statusData(qint64 id) {
    StatusData s;
    s.id = id;
    s.user = {QString::number(500 + id % 50),
              QStringLiteral("Author %1").arg(id % 50),
              QStringLiteral("author%1").arg(id % 50),
              QStringLiteral("https://pbs.example/profile/%1.jpg").arg(id % 50),
              QStringLiteral("Writes about things #%1").arg(id),
              id % 3 == 0,
              1000 + id};
    s.text = QStringLiteral(
                 "Status number %1 about #topic with a link https://t.co/abc%1 and some more words to be realistic")
                 .arg(id);
    s.source = QStringLiteral("<a href=\"https://example.com\">Example Client</a>");
    s.timestamp = QDateTime::fromMSecsSinceEpoch(1700000000000 + id * 1000, Qt::UTC);
    s.likes = id % 17;
    s.retweets = id % 5;
    s.url = {40, 63, QStringLiteral("https://t.co/abc%1").arg(id), QStringLiteral("example.com/a/%1").arg(id),
             QStringLiteral("https://example.com/a/%1").arg(id)};
    s.hashtag = QStringLiteral("topic");
    s.mediaUrl = QStringLiteral("https://pbs.example/media/%1.jpg").arg(id);
    // The offset is far larger than the biggest timeline of 200,000, so a quoted status does not
    // share an id with a status of the timeline.
    s.quotedId = id + 50000000;
    s.quotedUser = {QString::number(900 + id % 30),
                    QStringLiteral("Quoted %1").arg(id % 30),
                    QStringLiteral("quoted%1").arg(id % 30),
                    QString(),
                    QString(),
                    false,
                    10};
    s.quotedText = QStringLiteral("The quoted status %1 https://t.co/q%1").arg(id);
    return s;
}

// --- raw SQLite: the same tables, written and read with hand-made prepared statements
struct Raw {
    sqlite3* db = nullptr;
    // Holds the statements handed out by prepare(). Raw owns them, so callers keep plain pointers
    // and must not finalize them or use them after Raw is gone.
    std::vector<sqlite3_stmt*> stmts;
    explicit Raw(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db);
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode this setting syncs the log at each commit, so the number of transactions
        // weighs heavily on the raw timings.
        exec("PRAGMA synchronous=FULL");
        exec("CREATE TABLE IF NOT EXISTS user(id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT, name TEXT, screenName "
             "TEXT, image TEXT, verified INTEGER, followers INTEGER, description TEXT)");
        exec("CREATE TABLE IF NOT EXISTS url(id INTEGER PRIMARY KEY AUTOINCREMENT, start INTEGER, end INTEGER, url "
             "TEXT, displayUrl TEXT, expandedUrl TEXT, display INTEGER)");
        exec("CREATE TABLE IF NOT EXISTS hashtag(id INTEGER PRIMARY KEY AUTOINCREMENT, start INTEGER, end INTEGER, "
             "text TEXT, display INTEGER)");
        exec("CREATE TABLE IF NOT EXISTS variant(id INTEGER PRIMARY KEY AUTOINCREMENT, bitrate INTEGER, contentType "
             "TEXT, url TEXT)");
        exec("CREATE TABLE IF NOT EXISTS media(id INTEGER PRIMARY KEY AUTOINCREMENT, mid TEXT, start INTEGER, end "
             "INTEGER, url TEXT, mediaUrl TEXT, type INTEGER, aspect REAL)");
        exec("CREATE TABLE IF NOT EXISTS status(id INTEGER PRIMARY KEY AUTOINCREMENT, accountId TEXT, sid TEXT, "
             "idValue INTEGER, user INTEGER, timestamp INTEGER, text TEXT, displayText TEXT, retweets INTEGER, likes "
             "INTEGER, liked INTEGER, reply TEXT, source TEXT, retweeted INTEGER, quoted INTEGER)");
        exec("CREATE INDEX IF NOT EXISTS status_user ON status(user)");
        exec("CREATE INDEX IF NOT EXISTS status_quoted ON status(quoted)");
        // One table holds all ordered relations. WITHOUT ROWID stores the rows in the order of the
        // primary key, so reading one owner's list by position is a single range scan. It also
        // means that an insert here leaves sqlite3_last_insert_rowid as it was.
        exec("CREATE TABLE IF NOT EXISTS list(kind INTEGER, owner INTEGER, pos INTEGER, target INTEGER, PRIMARY "
             "KEY(kind, owner, pos)) WITHOUT ROWID");
        exec("CREATE INDEX IF NOT EXISTS list_target ON list(target)");
    }
    ~Raw() {
        // Statements must go before the connection: sqlite3_close refuses to close while one is
        // still unfinalized.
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
    // A null string becomes SQL NULL, while an empty but non-null one is stored as empty text.
    static void text(sqlite3_stmt* s, int i, const QString& v) {
        if (v.isNull()) {
            sqlite3_bind_null(s, i);
            return;
        }
        const QByteArray b = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the UTF-8
        // buffer is destroyed on return, before the statement is stepped.
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    // Executes an insert and returns the new row's id, which callers use as the target or owner of
    // later rows. The reset makes the statement ready to be bound again but keeps its old
    // bindings, so callers have to bind each parameter anew, NULLs included.
    static qint64 run(sqlite3* db, sqlite3_stmt* s) {
        sqlite3_step(s);
        sqlite3_reset(s);
        return sqlite3_last_insert_rowid(db);
    }
    // A NULL column yields a null pointer and a length of 0, which gives an empty string. The
    // bytes are copied into the QString, so the result outlives the next step of the statement.
    static QString col(sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    }
};

// Turns a StatusData into rows through insert statements prepared once. The statements belong to
// the Raw, so there is nothing to release here, but the Raw has to outlive the writer. It opens no
// transaction: callers wrap many writes in BEGIN and COMMIT, as otherwise each insert would
// commit, and sync, by itself.
struct RawWriter {
    Raw& raw;
    sqlite3_stmt *user, *url, *hashtag, *variant, *media, *status, *list;
    qint64 nextTop = 0;
    explicit RawWriter(Raw& r) : raw(r) {
        user = r.prepare(
            "INSERT INTO user(uid,name,screenName,image,verified,followers,description) VALUES(?,?,?,?,?,?,?)");
        url = r.prepare("INSERT INTO url(start,end,url,displayUrl,expandedUrl,display) VALUES(?,?,?,?,?,?)");
        hashtag = r.prepare("INSERT INTO hashtag(start,end,text,display) VALUES(?,?,?,?)");
        variant = r.prepare("INSERT INTO variant(bitrate,contentType,url) VALUES(?,?,?)");
        media = r.prepare("INSERT INTO media(mid,start,end,url,mediaUrl,type,aspect) VALUES(?,?,?,?,?,?,?)");
        status = r.prepare("INSERT INTO "
                           "status(accountId,sid,idValue,user,timestamp,text,displayText,retweets,likes,liked,reply,"
                           "source,retweeted,quoted) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        list = r.prepare("INSERT INTO list(kind,owner,pos,target) VALUES(?,?,?,?)");
    }
    // Inserts a new row on each call, even for a user id already in the table; nothing looks up or
    // merges equal users.
    qint64 addUser(const UserData& u) {
        Raw::text(user, 1, u.id);
        Raw::text(user, 2, u.name);
        Raw::text(user, 3, u.screenName);
        // An empty image address is stored as NULL, the same as a null one.
        Raw::text(user, 4, u.image.isEmpty() ? QString() : u.image);
        sqlite3_bind_int(user, 5, u.verified);
        sqlite3_bind_int64(user, 6, u.followers);
        Raw::text(user, 7, u.description);
        return Raw::run(raw.db, user);
    }
    qint64 addUrl(const UrlData& d) {
        sqlite3_bind_int64(url, 1, d.start);
        sqlite3_bind_int64(url, 2, d.end);
        Raw::text(url, 3, d.url);
        Raw::text(url, 4, d.displayUrl);
        Raw::text(url, 5, d.expandedUrl);
        sqlite3_bind_int(url, 6, 1);
        return Raw::run(raw.db, url);
    }
    // Adds one entry to an ordered list. The kind selects the relation: 0 timeline to status, 1
    // status to url, 2 status to hashtag, 3 status to media, 4 media to variant. The triple of
    // kind, owner and position is the primary key, so a position can be taken once per list.
    void link(int kind, qint64 owner, qint64 pos, qint64 target) {
        sqlite3_bind_int(list, 1, kind);
        sqlite3_bind_int64(list, 2, owner);
        sqlite3_bind_int64(list, 3, pos);
        sqlite3_bind_int64(list, 4, target);
        Raw::run(raw.db, list);
    }
    // Writes one status row and returns its id. An invalid timestamp and a quoted id of 0 both
    // mean "none" and become NULL. The same text goes into text and displayText.
    qint64 addStatus(qint64 idValue, qint64 userRow, const QDateTime& ts, const QString& text, qint64 rts, qint64 likes,
                     const QString& source, qint64 quoted) {
        Raw::text(status, 1, kAccount);
        Raw::text(status, 2, QString::number(idValue));
        sqlite3_bind_int64(status, 3, idValue);
        sqlite3_bind_int64(status, 4, userRow);
        if (ts.isValid())
            sqlite3_bind_int64(status, 5, ts.toMSecsSinceEpoch());
        else
            sqlite3_bind_null(status, 5);
        Raw::text(status, 6, text);
        Raw::text(status, 7, text);
        sqlite3_bind_int64(status, 8, rts);
        sqlite3_bind_int64(status, 9, likes);
        sqlite3_bind_int(status, 10, 0);
        sqlite3_bind_null(status, 11);
        Raw::text(status, 12, source);
        sqlite3_bind_null(status, 13);
        // Row ids start at 1, so 0 is free to mean that nothing is quoted. The NULL has to be
        // bound explicitly: bindings survive a reset, and the quoted row of the status written
        // before would otherwise be stored again.
        if (quoted > 0)
            sqlite3_bind_int64(status, 14, quoted);
        else
            sqlite3_bind_null(status, 14);
        return Raw::run(raw.db, status);
    }
    // Writes a status with all that hangs on it, referenced rows first, because an insert needs
    // the row ids it points to: quoted author, quoted status and its url, then author, status,
    // url, hashtag, media and variants. One call makes 10 rows and 6 list entries; the caller adds
    // the entry that puts the status in the timeline.
    qint64 write(const StatusData& d) {
        const qint64 qUser = addUser(d.quotedUser);
        const qint64 quoted = addStatus(d.quotedId, qUser, QDateTime(), d.quotedText, 0, 0, QString(), 0);
        const qint64 qUrl =
            addUrl({24, 45, QStringLiteral("https://t.co/q%1").arg(d.id), QStringLiteral("q.example/%1").arg(d.id),
                    QStringLiteral("https://q.example/%1").arg(d.id)});
        link(1, quoted, 0, qUrl);
        const qint64 u = addUser(d.user);
        const qint64 s = addStatus(d.id, u, d.timestamp, d.text, d.retweets, d.likes, d.source, quoted);
        link(1, s, 0, addUrl(d.url));
        sqlite3_bind_int64(hashtag, 1, 20);
        sqlite3_bind_int64(hashtag, 2, 26);
        Raw::text(hashtag, 3, d.hashtag);
        sqlite3_bind_int(hashtag, 4, 1);
        link(2, s, 0, Raw::run(raw.db, hashtag));
        Raw::text(media, 1, QString::number(d.id * 7));
        sqlite3_bind_int64(media, 2, 0);
        sqlite3_bind_int64(media, 3, 0);
        Raw::text(media, 4, d.url.url);
        Raw::text(media, 5, d.mediaUrl);
        sqlite3_bind_int(media, 6, 1);
        sqlite3_bind_double(media, 7, 1.7777);
        const qint64 m = Raw::run(raw.db, media);
        link(3, s, 0, m);
        // Two variants per media, at bit rates 832000 and 1664000, linked at positions 0 and 1 of
        // the media row rather than of the status.
        for (int v = 0; v < 2; ++v) {
            sqlite3_bind_int64(variant, 1, 832000 * (v + 1));
            Raw::text(variant, 2, QStringLiteral("video/mp4"));
            Raw::text(variant, 3, d.mediaUrl + QStringLiteral("/v%1.mp4").arg(v));
            link(4, m, v, Raw::run(raw.db, variant));
        }
        return s;
    }
};

// Runs the event loop of the calling thread until the condition holds, so that deliveries posted
// to this thread can arrive. The condition is tested before the first turn and between turns.
// There is no time limit: a condition that stays false keeps the loop going forever.
void spinUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// A page of the service's reply, mapped as a refresh maps it, with ids below `below`.
std::vector<Object> mappedPage(qint64* below) {
    // The reply's bytes are built once, on the first call; parsing and mapping them is repeated on
    // each call, so the callers get fresh objects.
    static const QByteArray kBytes = homeTimelineFixture(200);
    std::vector<Object> page;
    for (model::Status& s : model::Status::fromJsonArray(JSON::fromData(kBytes), kAccount)) {
        // Counts down from the caller's value and leaves it at the lowest id used: starting at
        // 1000, a page of 200 gets 999 down to 800, and the next page goes on at 799. The new ids
        // are essential, since the rows are distinct by id and repeated fixture ids would collapse
        // into one page.
        s.setId(QString::number(--*below));
        page.push_back(s.object());
    }
    return page;
}

// The controller's rows: the stored list, every status (retweets shown, no search), distinct by id.
Results controllerRows(const Object& timeline) {
    const auto [predicate, arguments] = timelines::PersistedTimelineController::rowPredicate(true, std::nullopt);
    return timeline.list(u"statuses").filter(predicate, arguments).distinct({QStringLiteral("id")});
}

// A store and a raw database, each holding a home timeline of `size` statuses.
struct Timelines {
    // Declared first and so destroyed last: the raw connection is closed before the directory with
    // its files is removed.
    QTemporaryDir dir;
    QString storePath;
    std::unique_ptr<Raw> raw;
    std::unique_ptr<RawWriter> writer;
    // The lowest id given out so far. It is shared by the filling and the page benchmark, so pages
    // mapped later do not repeat a stored id.
    qint64 nextId = 9000000000000000000;
    // The position of the topmost raw row. Filling uses 0 to size - 1, so pages put on top take
    // negative positions and no existing row needs renumbering.
    qint64 rawTop = 0;

    explicit Timelines(int size) {
        storePath = dir.filePath(QStringLiteral("store.realm"));
        Realm::setDefaultConfiguration(model::StoreConfiguration::make(storePath, model::modelClasses()));
        RealmRef realm = Realm::openDefault();
        realm->safeWrite([&] { realm->add(model::HomeTimeline::make(kAccount).object()); });
        // Appends pages of 200, each in its own write transaction; 1,000 statuses take 5. A size
        // that is not a multiple of 200 would be rounded up here but not in the raw loop, so the
        // two sides match only for multiples of 200.
        for (int written = 0; written < size; written += 200) {
            std::vector<Object> page = mappedPage(&nextId);
            realm->safeWrite([&] {
                List list = model::HomeTimeline::find(*realm, kAccount).statuses().list();
                list.append(page);
            });
        }
        raw = std::make_unique<Raw>(dir.filePath(QStringLiteral("raw.sqlite")));
        writer = std::make_unique<RawWriter>(*raw);
        raw->exec("BEGIN");
        // The inner write runs first and supplies the target row. Position 0 gets the id equal to
        // size and the last position gets id 1, so ids fall from the top down, as they do in the
        // store.
        for (int i = 0; i < size; ++i)
            writer->link(0, 1, i, writer->write(statusData(size - i)));
        raw->exec("COMMIT");
    }
    RealmRef open() {
        // The default configuration is shared by the process, and building or opening another size
        // points it at that size's file. It is therefore set again before each open.
        Realm::setDefaultConfiguration(model::StoreConfiguration::make(storePath, model::modelClasses()));
        return Realm::openDefault();
    }
    Object timeline(Realm& realm) { return model::HomeTimeline::find(realm, kAccount).object(); }
};

// Builds the databases for a size on first use and keeps them until the process ends. Benchmarks
// of the same size share them, so each has to leave the store at the size it found. Callers fetch
// them ahead of their measuring loop, which keeps the long filling out of the results.
Timelines& timelinesOf(int size) {
    static std::map<int, std::unique_ptr<Timelines>> made;
    auto& t = made[size];
    if (!t)
        t = std::make_unique<Timelines>(size);
    return *t;
}

// (a) ----------------------------------------------------------------------------------------

void BM_StorePageBesideRaw(benchmark::State& state) {
    Timelines& t = timelinesOf(int(state.range(0)));
    RealmRef realm = t.open();
    Object timeline = t.timeline(*realm);
    Results rows = controllerRows(timeline);
    int deliveries = 0;
    qsizetype inserted = 0;
    NotificationToken token = rows.observe([&](const CollectionChange& c) {
        ++deliveries;
        inserted = c.insertions.size();
    });
    // The first delivery has to be over before the loop starts; otherwise it could be taken for
    // the delivery of the first page.
    spinUntil([&] { return deliveries == 1; });
    const qsizetype stored = rows.count();
    qint64 storeNs = 0, mainNs = 0, rawNs = 0;
    // Only the sections between start() and nsecsElapsed() reach the counters. The benchmark's own
    // time covers the whole loop body, including mapping the page and removing it again, so the
    // counters are the figures to compare.
    QElapsedTimer timer;
    for (auto _ : state) {
        std::vector<Object> page = mappedPage(&t.nextId);
        std::vector<StatusData> rawPage;
        // After mappedPage, nextId is the lowest id of the page, so these are the same 200 ids,
        // lowest first. Both pages are prepared before the timer starts.
        for (int i = 0; i < 200; ++i)
            rawPage.push_back(statusData(t.nextId + i));

        // Read before the write, so that a delivery counts no matter how soon it comes.
        int before = deliveries;
        timer.start();
        realm->safeWrite([&] { timeline.list(u"statuses").insert(0, page); });
        // Splits the store's time at the return of the write. With a write of 12 ms and a delivery
        // at 15 ms, store_ms takes 15 and change_set_ms the remaining 3.
        const qint64 written = timer.nsecsElapsed();
        spinUntil([&] { return deliveries > before; });
        const qint64 total = timer.nsecsElapsed();
        storeNs += total;
        mainNs += total - written;
        // Checks that the last change set held the whole page; fewer insertions would mean that
        // rows were lost, for instance to equal ids. SkipWithError marks the run as failed but
        // does not leave the loop body, so the raw part and the removal still run.
        if (inserted != 200)
            state.SkipWithError("the page did not arrive as 200 insertions");

        timer.start();
        t.raw->exec("BEGIN IMMEDIATE");
        // Moves the top up first, so the first page takes positions -200 to -1 and the next -400
        // to -201. The raw rows stay in the table, so starting over at 0 would collide with the
        // primary key.
        t.rawTop -= 200;
        for (int i = 0; i < 200; ++i)
            t.writer->link(0, 1, t.rawTop + i, t.writer->write(rawPage[size_t(i)]));
        t.raw->exec("COMMIT");
        rawNs += timer.nsecsElapsed();

        // Back to the same size: the page goes again (not timed).
        before = deliveries;
        realm->safeWrite([&] {
            List list = timeline.list(u"statuses");
            for (int i = 0; i < 200; ++i)
                list.remove(0);
        });
        // The removal is delivered too. Without this wait its delivery could end the next
        // iteration's wait early, with 0 insertions instead of 200.
        spinUntil([&] { return deliveries > before; });
    }
    const double n = double(state.iterations());
    state.counters["store_ms"] = double(storeNs) / 1e6 / n;
    state.counters["change_set_ms"] = double(mainNs) / 1e6 / n;
    state.counters["raw_ms"] = double(rawNs) / 1e6 / n;
    // At least 1 in the divisor avoids a division by zero. A value above 1 means the store took
    // longer than raw SQLite.
    state.counters["ratio"] = double(storeNs) / double(std::max<qint64>(1, rawNs));
    state.counters["rows"] = double(stored);
}

// (b) ----------------------------------------------------------------------------------------

qint64 readStoredRow(const Object& s) {
    // The sum has no meaning of its own; it makes each value a row shows really be read. Store and
    // raw sums go into one checksum and are not compared with each other.
    qint64 sum = 0;
    const Object user = s.link(u"user");
    sum += s.string(u"displayText").size() + user.string(u"name").size() + user.string(u"screenName").size();
    sum += s.date(u"timestamp").toMSecsSinceEpoch() % 7 + s.integer(u"retweetCount") + s.integer(u"likeCount");
    sum += s.boolean(u"likedByMe") + (s.link(u"retweetedStatus").isNull() ? 0 : 1);
    const List urls = s.list(u"urlEntities");
    for (qsizetype k = 0; k < urls.count(); ++k)
        sum += urls.at(k).string(u"displayUrl").size();
    const List media = s.list(u"mediaEntities");
    for (qsizetype k = 0; k < media.count(); ++k)
        sum += media.at(k).string(u"mediaUrl").size();
    const Object quoted = s.link(u"quotedStatus");
    // A status may quote nothing, so the link is tested before its text and author are read.
    if (!quoted.isNull())
        sum += quoted.string(u"displayText").size() + quoted.link(u"user").string(u"name").size();
    return sum;
}

// A second connection to the raw file with its statements prepared once, so read30() pays for no
// opening or compiling. The file is opened without the create flag and the statements name its
// tables, so the Timelines for that size must exist first.
struct RawReader {
    sqlite3* db = nullptr;
    sqlite3_stmt *rows = nullptr, *urls = nullptr, *media = nullptr, *quoted = nullptr;
    explicit RawReader(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        auto prep = [&](const char* sql) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
            return s;
        };
        // Kind 0 and owner 1 are the timeline as the filling writes it. The lowest positions come
        // first, so pages put on top at negative positions lead. The LEFT JOIN keeps a status
        // whose user row is absent. read30() takes the columns by index, so their order here must
        // not change alone.
        rows = prep("SELECT s.id, s.displayText, s.timestamp, s.retweets, s.likes, s.liked, s.retweeted, s.quoted, "
                    "u.name, u.screenName, u.image FROM list l JOIN status s ON s.id=l.target "
                    "LEFT JOIN user u ON u.id=s.user WHERE l.kind=0 AND l.owner=1 ORDER BY l.pos LIMIT 30");
        urls = prep("SELECT u.start, u.displayUrl FROM list l JOIN url u ON u.id=l.target WHERE l.kind=1 AND l.owner=? "
                    "ORDER BY l.pos");
        media = prep("SELECT m.mediaUrl, m.type FROM list l JOIN media m ON m.id=l.target WHERE l.kind=3 AND l.owner=? "
                     "ORDER BY l.pos");
        quoted = prep("SELECT s.displayText, u.name FROM status s LEFT JOIN user u ON u.id=s.user WHERE s.id=?");
    }
    ~RawReader() {
        for (sqlite3_stmt* s : {rows, urls, media, quoted})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // Steps through the 30 rows and, while that statement stays open, runs the url, media and
    // quoted statements for each row.
    qint64 read30() {
        qint64 sum = 0;
        // One read transaction around all statements gives them the same snapshot and spares each
        // of them a transaction of its own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(rows, 0);
            sum += Raw::col(rows, 1).size() + Raw::col(rows, 8).size() + Raw::col(rows, 9).size() +
                   Raw::col(rows, 10).size();
            sum += QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(rows, 2), Qt::UTC).toMSecsSinceEpoch() % 7 +
                   sqlite3_column_int64(rows, 3) + sqlite3_column_int64(rows, 4) + sqlite3_column_int64(rows, 5);
            sum += sqlite3_column_type(rows, 6) == SQLITE_NULL ? 0 : 1;
            sqlite3_bind_int64(urls, 1, id);
            while (sqlite3_step(urls) == SQLITE_ROW)
                sum += Raw::col(urls, 1).size();
            // SQLite rejects a new binding on a statement that was stepped and not reset, so the
            // inner statements are reset before the next row binds its id.
            sqlite3_reset(urls);
            sqlite3_bind_int64(media, 1, id);
            while (sqlite3_step(media) == SQLITE_ROW)
                sum += Raw::col(media, 0).size();
            sqlite3_reset(media);
            if (sqlite3_column_type(rows, 7) != SQLITE_NULL) {
                sqlite3_bind_int64(quoted, 1, sqlite3_column_int64(rows, 7));
                if (sqlite3_step(quoted) == SQLITE_ROW)
                    sum += Raw::col(quoted, 0).size() + Raw::col(quoted, 1).size();
                sqlite3_reset(quoted);
            }
        }
        // Rewinds the outer statement, so the next call begins again at the top row.
        sqlite3_reset(rows);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return sum;
    }
};

void BM_OpenTimelineRead30BesideRaw(benchmark::State& state) {
    Timelines& t = timelinesOf(int(state.range(0)));
    RawReader reader(t.dir.filePath(QStringLiteral("raw.sqlite")));
    qint64 storeNs = 0, rawNs = 0, checksum = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        {
            // The timeline changed since it was last read: nothing evaluated before helps.
            RealmRef realm = t.open();
            Object timeline = t.timeline(*realm);
            realm->safeWrite([&] {
                List list = timeline.list(u"statuses");
                // Held before the removal so that it can go back to the same place: the list is
                // written to, but its order ends as it was.
                const Object first = list.at(0);
                list.remove(0);
                list.insert(0, first);
            });
        }
        timer.start();
        {
            // Opening, filtering and reading are all timed, and so is releasing the realm and the
            // rows, since the block ends before the time is taken. The loop reads 30 rows without
            // asking for the count, so the timeline must hold at least that many.
            RealmRef realm = t.open();
            const Results rows = controllerRows(t.timeline(*realm));
            for (int i = 0; i < 30; ++i)
                checksum += readStoredRow(rows.at(i));
        }
        storeNs += timer.nsecsElapsed();
        timer.start();
        checksum += reader.read30();
        rawNs += timer.nsecsElapsed();
    }
    // Gives the sums a use, so the compiler cannot drop the reads that lead to them.
    benchmark::DoNotOptimize(checksum);
    const double n = double(state.iterations());
    state.counters["store_us"] = double(storeNs) / 1e3 / n;
    state.counters["raw_us"] = double(rawNs) / 1e3 / n;
    state.counters["ratio"] = double(storeNs) / double(std::max<qint64>(1, rawNs));
}

// (c) ----------------------------------------------------------------------------------------

class RowCell : public nuvra::kit::TableViewCell {
public:
    RowCell() : TableViewCell(QStringLiteral("row")) {}
    QString text;
};

// A table fed from a store result, as a column shows a timeline.
class StoreSource : public nuvra::kit::TableViewDataSource {
public:
    explicit StoreSource(Results rows) : rows_(std::move(rows)) {}
    int numberOfRows(const nuvra::kit::TableView&, int) const override { return int(rows_.count()); }
    QString identifierForRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        // The identifier comes from the stored row, not from its position, so a row keeps it when
        // insertions or deletions above move it.
        return QString::number(rows_.rowIds()[size_t(path.row)]);
    }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath path) override {
        // The cast relies on the benchmark registering a factory for "row" that makes a RowCell.
        // The text is set each time because a reused cell may still hold another row's.
        auto* cell = static_cast<RowCell*>(table.dequeueReusableCell(QStringLiteral("row")));
        cell->text = rows_.at(path.row).string(u"displayText");
        return cell;
    }
    // Public because the benchmark observes this same result: the change sets it receives then
    // describe the rows the table reads.
    Results rows_;
};

void BM_LikeThroughAStoreBackedTable(benchmark::State& state) {
    Timelines& t = timelinesOf(int(state.range(0)));
    RealmRef realm = t.open();
    Object timeline = t.timeline(*realm);
    StoreSource source(controllerRows(timeline));
    nuvra::kit::TableView table;
    table.registerCell(QStringLiteral("row"), [] { return new RowCell; });
    table.setRowHeight(60);
    table.setDataSource(&source);
    // At a row height of 60, a height of 800 has room for 13 full rows, so the liked row 3 is
    // among those shown.
    table.resize(400, 800);
    table.show();
    int updates = 0, reloads = 0;
    bool delivered = false;
    // The callback uses the table and the counters by reference. The token is declared after them
    // and so is destroyed before them. The first delivery loads the table in full; later ones are
    // applied as batch updates.
    NotificationToken token = source.rows_.observe([&](const CollectionChange& c) {
        if (c.kind == CollectionChange::Kind::Initial) {
            delivered = true;
            table.reloadData();
            return;
        }
        // Counted before the table is updated, but the waiting loop looks at the counter only
        // after this callback has returned, so the table update is part of the measured time.
        ++updates;
        reloads += int(c.modifications.size());
        table.performBatchUpdates(nuvra::kit::tableUpdatesFromChangeSet(c.deletions, c.insertions, c.modifications));
    });
    // The first delivery may come after a worker has read the result: a turn of the event loop or more.
    spinUntil([&] { return delivered; });
    const Object liked = source.rows_.at(3);
    // Alternates so that each like differs from what the iteration before stored: true with count
    // 1, then false with count 0, and so on. An update that changed nothing might bring no change
    // set, and the wait would not end.
    bool like = true;
    for (auto _ : state) {
        // The new values are set on a copy, outside a write transaction; updateStoredCopies then
        // brings them into the store.
        Object copy = liked.detached();
        copy.setValue(u"likedByMe", like);
        copy.setValue(u"likeCount", like ? 1 : 0);
        like = !like;
        const int before = updates;
        // A result that tests true means failure here.
        if (model::Status::updateStoredCopies(model::Status(copy), kAccount))
            state.SkipWithError("the like was not stored");
        spinUntil([&] { return updates > before; });
    }
    // The total of modified rows must equal the number of likes: 100 iterations, 100
    // modifications. A like reported as two rows would give 200 and fail the run.
    if (reloads != int(state.iterations()))
        state.SkipWithError("each like was not one reloaded row");
    state.counters["rows"] = double(table.totalRowCount());
}

} // namespace

// The sizes are multiples of 200, as the filling in pages needs. The fixed count also fixes the
// raw side's growth: 20 pages of 200 are 4,000 statuses per run.
BENCHMARK(BM_StorePageBesideRaw)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_OpenTimelineRead30BesideRaw)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);
// With an even number of iterations the last one stores false and 0, so the status is left not
// liked.
BENCHMARK(BM_LikeThroughAStoreBackedTable)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100);
