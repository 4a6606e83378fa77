#pragma once

// Internals shared by the store's sources; not for use outside src/store/.

#include "store/Connection.h"
#include "store/Realm.h"
#include "store/RowCache.h"
#include "store/StoreLog.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <unordered_map>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace nuvra::store {

struct PredicateNode;

struct PropInfo {
    PropertyType type = PropertyType::Text;
    bool optional = false;
    QByteArray column;    // quoted column name
    int rowColumn = -1;   // position in a cached row (stored columns)
    int target = -1;      // class index of a Link or List target; origin class of LinkingObjects
    int originProp = -1;  // LinkingObjects: the origin's property index
    QByteArray listTable; // quoted list table (List, ValueList)
    QByteArray updateSql; // UPDATE table SET column=? WHERE _id=?
    // Links: rows that point at a target, and their nulling. Lists: element statements.
    QByteArray selectHoldersSql;
    QByteArray nullHoldersSql;
    QByteArray listInsertSql;
    QByteArray listSelectSql; // (pos, element) of one owner, in order
    // Owned lists of objects nothing links to (a status's entities): (pos, target, target row id,
    // the target's columns), so reading the list also caches its rows.
    QByteArray listSelectRowsSql;
    // The same for up to `kOwnersReadTogether` owners at once, bound ?1…?N (NULL for none): (owner,
    // pos, target, target row id, the target's columns), by owner and position.
    QByteArray listSelectRowsOfOwnersSql;
    QByteArray listDeleteOwnerSql;
    QByteArray listDeleteAtSql;
    QByteArray listEntriesOfTargetSql; // (owner, pos) of every entry holding a target
    QByteArray listEntryAtSql;         // (pos, element) of one owner's entry at an offset
    QByteArray listFirstPosSql;
    QByteArray listLastPosSql;
    QByteArray listDeleteTargetSql;
};

// How many owners' lists one statement reads (see PropInfo::listSelectRowsOfOwnersSql).
constexpr int kOwnersReadTogether = 32;

struct ClassInfo {
    int index = -1;
    ClassRef schema;
    QString name;
    QByteArray table;             // quoted table name
    std::vector<PropInfo> props;  // by property index
    std::vector<int> columnProps; // property index of each cached row column
    QByteArray selectRowSql;
    QByteArray prefixedColumns; // the cached row's columns as "t.column, ..."
    // Rows read together with a row of this class: the targets of its owned links to other classes
    // (a status's author). `withLinksJoins` joins them to "t"; `withLinksColumns` are the row's
    // columns followed, for each link, by the target's row id and columns.
    struct LinkedRead {
        int cls = -1;
        int firstColumn = 0; // of the target's row id, counted from the row's first column
    };
    std::vector<LinkedRead> linkedReads;
    QByteArray withLinksJoins;
    QByteArray withLinksColumns;
    QByteArray insertSql;
    QByteArray deleteSql;
    QByteArray pkLookupSql;
    std::vector<std::pair<int, int>> inboundLinks; // (class, property) of links that target this class
    std::vector<std::pair<int, int>> inboundLists; // (class, property) of object lists that target it
    std::vector<int> ownLists;                     // property indices of List and ValueList
};

struct SchemaInfo {
    std::vector<ClassInfo> classes;
    QHash<QString, int> byName;
    int indexOf(const QString& name) const { return byName.value(name, -1); }
};

// What one write transaction changed.
struct ClassChanges {
    QSet<qint64> inserted;
    QSet<qint64> deleted;
    QHash<qint64, quint64> modified; // row -> mask of modified properties (bit i = property i, 63 = rest)
    quint64 propMask = 0;
};

inline quint64 propBit(int prop) {
    return prop >= 63 ? (quint64(1) << 63) : (quint64(1) << prop);
}

// The element changes of one object list, in the order they were made: entries inserted or deleted
// by (position, target). `reset` when the list was rewritten whole (cleared, renumbered, its owner
// deleted, a list of plain values): a reader then reads it again.
struct ListOps {
    struct Op {
        bool inserted = false;
        qint64 pos = 0;
        qint64 target = 0;
    };
    bool reset = false;
    std::vector<Op> ops;
};

// An index that stands for the end of a list (append without reading the list first).
constexpr qsizetype kListEnd = std::numeric_limits<qsizetype>::max();

struct ChangeLog {
    QHash<int, ClassChanges> classes;
    QSet<QPair<qint64, qint64>> lists;             // ((class << 16) | property, owner row)
    QHash<QPair<qint64, qint64>, ListOps> listOps; // the same keys: what changed in each list

    bool isEmpty() const { return classes.isEmpty() && lists.isEmpty(); }
    void clear() {
        classes.clear();
        lists.clear();
        listOps.clear();
    }
    void inserted(int cls, qint64 row) { classes[cls].inserted.insert(row); }
    void modified(int cls, qint64 row, int prop);
    void deleted(int cls, qint64 row);
    void listChanged(int cls, int prop, qint64 owner);
    void listInserted(int cls, int prop, qint64 owner, qint64 pos, qint64 target);
    void listRemoved(int cls, int prop, qint64 owner, qint64 pos, qint64 target);
    void listReset(int cls, int prop, qint64 owner);
    void merge(const ChangeLog& other);
    // Drops modifications of rows that were inserted or deleted in the same log.
    void normalise();
};

inline qint64 listKey(int cls, int prop) {
    return (qint64(cls) << 16) | prop;
}

struct CommitRecord {
    ChangeLog log;
    QSet<quint64> skip; // observer ids left out
};

class Core;

struct ObjectData {
    ClassRef schema;
    // Unmanaged storage, by property index: every property's value, and the targets and elements of
    // the links and lists that were given some, grown to the highest such index as they come (a
    // status of forty properties and three links pays for four link slots, not forty of each kind,
    // which in memory was most of a status mapped from a page).
    QVariantList values;
    std::vector<Object> links;
    std::vector<std::vector<Object>> lists;
    std::vector<QVariantList> valueLists;
    // A property's link, list or value list; an empty one when none was given.
    const Object& linkAt(int property) const;
    const std::vector<Object>& listAt(int property) const;
    const QVariantList& valueListAt(int property) const;
    // The same to write into, made as it is asked for.
    Object& linkSlot(int property);
    std::vector<Object>& listSlot(int property);
    QVariantList& valueListSlot(int property);
    // Managed identity.
    RealmRef realm;
    int cls = -1;
    qint64 row = -1;

    bool managed() const { return realm != nullptr; }
    static std::shared_ptr<ObjectData> unmanaged(const ClassRef& schema);
    static std::shared_ptr<ObjectData> managed(const RealmRef& realm, int cls, qint64 row, const ClassRef& schema);
};

struct ListData {
    std::shared_ptr<ObjectData> owner; // bound to owner's property `prop`
    int prop = -1;
    // Standalone lists.
    bool objects = true;
    QString elementClass;
    PropertyType elementType = PropertyType::Text;
    std::vector<Object> objs;
    QVariantList vals;
};

struct Query {
    enum class Source { Table, List, LinkingLink, LinkingList };
    int cls = -1;
    Source source = Source::Table;
    int ownerCls = -1;  // List: the owner's class; Linking*: the target's class
    int ownerProp = -1; // List: the list property; Linking*: the origin property
    qint64 ownerRow = -1;
    std::vector<std::shared_ptr<const PredicateNode>> predicates;
    QList<SortDescriptor> sort;
    QStringList distinct;
};

struct CompiledQuery {
    QByteArray sql;
    QVariantList binds;
    int distinctColumns = 0;
    QSet<int> classes;             // inserts or deletes here may change the result
    QSet<QPair<int, int>> columns; // (class, property) the predicates, sorts and keys read
    QSet<qint64> listProps;        // listKey of lists the predicates look into
    QString error;
    // A plain list made distinct: its keys can be read for chosen rows alone.
    bool listDistinct = false;
    // The query with the rows of its first results: its columns, then the class's row columns with
    // those of its owned links (`ClassInfo::withLinksColumns`), then " LIMIT ?". Empty when the
    // query reads no rows of the class.
    QByteArray prefixSql;
    QByteArray keySql;  // SELECT t._id, keys... WHERE t._id IN (json array)
    QByteArray listSql; // SELECT target ... ORDER BY pos
    // The parts a result tracker reads rows with: the class's table with its joins ("FROM ... t
    // LEFT JOIN ..."), the predicates as one expression and their arguments, the sort and the
    // distinct key expressions.
    QByteArray rowSource;
    QByteArray joins;
    QByteArray condition;
    QVariantList conditionBinds;
    QList<QByteArray> sortExpressions;
    QList<QByteArray> keyExpressions;
};

// What names an evaluation of a query in the file's caches: its SQL and its arguments.
QByteArray cacheKeyOf(const CompiledQuery& compiled);

struct DistinctKey {
    std::string bytes;
    size_t hash = 0;
};
using KeyMap = std::unordered_map<qint64, DistinctKey>; // row -> its distinct key
using SharedKeys = std::shared_ptr<const KeyMap>;

struct ResultsState {
    RealmRef realm;
    Query query;
    RowIds ids;
    quint64 version = 0;  // handle version the ids belong to; 0 = never evaluated
    bool complete = true; // false: `ids` are the result's first rows only
    QString error;
};

struct Observer {
    virtual ~Observer() = default;
    quint64 id = 0;
    RealmRef realm; // the observed handle lives as long as the observation
    bool active = true;
};

class ResultTracker;

struct CollectionObserver : Observer {
    ~CollectionObserver() override;
    std::shared_ptr<ResultsState> state;
    // Follows the result from commit to commit; valid for the snapshot numbered `trackerGeneration`.
    std::shared_ptr<ResultTracker> tracker;
    quint64 trackerGeneration = 0;
    // The key of the worker's build of the first tracker, until the first delivery takes it.
    QByteArray trackerBuildKey;
    bool firstRowsAhead = false;     // the observation asked for its first rows ahead of the whole
    bool firstRowsDelivered = false; // and they were delivered
    RowIds baseline;
    quint64 baselineVersion = 0; // the state's version whose ids the baseline holds (0 = none known)
    quint64 baselineFrom = 0;    // the baseline's snapshot held every commit up to this one (0 = not known)
    quint64 idsFromTracker = 0;  // the state's version whose ids are the tracker's (0 = none known)
    bool initialDone = false;
    std::function<void(const CollectionChange&)> callback;
};

struct ObjectObserver : Observer {
    int cls = -1;
    qint64 row = -1;
    std::function<void(const ObjectChange&)> callback;
};

// One store file shared by every handle of the process.
class Core {
public:
    static std::shared_ptr<Core> get(const Configuration& configuration, StoreError* error);
    ~Core();

    Configuration config;
    QString path;
    SchemaInfo schema;
    quint64 schemaVersion = 0;
    std::mutex writeMutex;
    // Threads waiting for writeMutex in beginWrite: the compaction lets them go first.
    std::atomic<int> writersWaiting{0};

    // Commits are numbered: `started` is raised before a COMMIT, `finished` set to the same number
    // once it is done (or failed). A snapshot taken while no commit was under way, and none began
    // meanwhile, holds exactly commits 1..finished: that number labels it (the file is written by
    // this process only).
    std::atomic<quint64> started{1};
    std::atomic<quint64> finished{1};
    // Tells this file's marks from those of a file opened before or after it.
    quint64 identity = 0;
    // By class index: the number of the last commit that inserted, changed or deleted one of its
    // objects (0: none since the file was opened). Set once the commit is in the file and before
    // `finished` takes its number, so a snapshot labelled with a number sees every change up to it.
    std::vector<std::atomic<quint64>> lastChange;
    // Evaluated queries shared by every handle of the file, valid for one generation.
    // An entry stays valid across later commits that touch nothing it depends on.
    bool cachedIds(const QByteArray& key, quint64 generation, RowIds* ids);
    void cacheIds(const QByteArray& key, quint64 generation, const RowIds& ids, const Query& query,
                  const CompiledQuery& compiled, SharedKeys keys = nullptr);
    // Trackers built on a worker for observations about to have their first delivery, by query.
    // A delivery takes a ready one (it stands at `generation`) and builds its own otherwise; a build
    // that ends after that is dropped. The worker says when it starts (false: taken meanwhile, or
    // started already, and there is nothing to build).
    bool claimTrackerBuild(const QByteArray& key);
    bool startTrackerBuild(const QByteArray& key);
    bool trackerBuildUnderWay(const QByteArray& key);
    // Keeps the build's tracker (none when it failed) and has the observing handles deliver.
    void parkTracker(const QByteArray& key, quint64 generation, std::shared_ptr<ResultTracker> tracker);
    // With `wait`, a build under way is waited for (it began before and ends sooner than a new one);
    // one still queued is not (its queue may be held, or behind the waiting thread's own work).
    std::shared_ptr<ResultTracker> takeParkedTracker(const QByteArray& key, quint64* generation, bool wait);
    // The distinct keys of an earlier evaluation of the same plain list, when the commits since
    // changed no key (only the list's order and members).
    SharedKeys reusableKeys(const QByteArray& key, quint64 generation);
    // Whether no commit numbered after `from` up to `to` changed what the query selects (false
    // when one of them is not known).
    bool unchangedBetween(const Query& query, const CompiledQuery& compiled, quint64 from, quint64 to);
    // The changes of every commit numbered after `from` up to `to`, merged; false when one of them
    // is not known.
    bool changesBetween(quint64 from, quint64 to, ChangeLog* merged);
    // What each recent commit changed, by the generation it raised the counter to.
    void recordCommit(quint64 generation, const std::shared_ptr<const CommitRecord>& record);

    Connection* takeConnection(StoreError* error);
    void returnConnection(Connection* connection);

    void addObserving(RealmPrivate* handle);
    void removeObserving(RealmPrivate* handle);
    // Hands a commit to every handle that observes, before the writer lock is released.
    void publish(const std::shared_ptr<const CommitRecord>& record);

private:
    QMutex mutex_;
    std::vector<Connection*> pool_;
    struct CachedIds {
        quint64 from = 0, to = 0; // the generations it is known to be valid for
        RowIds ids;
        Query query;
        CompiledQuery compiled;
        SharedKeys keys;
    };
    bool untouched(const Query& query, const CompiledQuery& compiled, quint64 from, quint64 to,
                   bool ignoreSourceList = false) const;
    QHash<QByteArray, CachedIds> idCache_;
    struct ParkedTracker {
        bool ready = false;
        bool started = false;
        quint64 generation = 0;
        std::shared_ptr<ResultTracker> tracker;
    };
    QHash<QByteArray, ParkedTracker> parked_;
    QWaitCondition parkedChanged_;
    // The logs of the last commits, for observers and trackers that are behind (see recordCommit).
    struct PastCommit {
        std::shared_ptr<const CommitRecord> record;
        qsizetype entries = 0;
    };
    std::map<quint64, PastCommit> history_;
    qsizetype historyEntries_ = 0;
    QList<RealmPrivate*> observing_;
};

// Runs queued deliveries on its thread's event loop.
class Notifier : public QObject {
public:
    explicit Notifier(RealmPrivate* d) : d_(d) {}
    // NOLINTNEXTLINE(readability-identifier-naming): the realm it delivers for, named like the members of the classes it serves
    RealmPrivate* d_;
};

struct RealmPrivate {
    std::shared_ptr<Core> core;
    Connection* conn = nullptr;
    Qt::HANDLE thread = nullptr;
    Realm* q = nullptr;
    bool inWrite = false;
    bool readOpen = false;
    // The read snapshot holds every commit up to `snapshotFrom` and none above `snapshotTo`;
    // `snapshotGeneration` is their common value when they meet (0 = not known).
    quint64 snapshotFrom = 0;
    quint64 snapshotTo = 0;
    quint64 snapshotGeneration = 0;
    quint64 version = 1;
    // Rows and lists read, kept across snapshots: a new snapshot drops only what the commits since
    // changed. They hold the state of commit `cacheGeneration` (0: not known, dropped whole).
    RowCache rowCache;
    QHash<QPair<qint64, qint64>, std::pair<std::vector<qint64>, QVariantList>> listCache; // positions, elements
    static constexpr qsizetype kListCacheLimit = 2000; // past it, the list cache starts again empty
    static constexpr qsizetype kListHeadLimit = 8;     // entries read one by one from a list not cached
    quint64 cacheGeneration = 0;
    ChangeLog log;
    MaybeError writeError;
    std::unique_lock<std::mutex> writeLock;
    std::vector<std::weak_ptr<Observer>> observers;
    std::unique_ptr<Notifier> notifier;
    QMutex pendingMutex;
    std::vector<std::shared_ptr<const CommitRecord>> pending;
    bool deliveryScheduled = false;
    bool delivering = false;
    QHash<const ObjectSchema*, bool> layoutChecked;

    const SchemaInfo& schema() const { return core->schema; }
    const ClassInfo& cls(int index) const { return core->schema.classes[index]; }
    RealmRef self() const { return q->shared_from_this(); }

    bool onThread() const { return QThread::currentThreadId() == thread; }
    bool checkThread(const char* what) const;
    void ensureRead();
    void endRead();
    // Takes a snapshot when none is open. A snapshot taken while another thread's commit was
    // finishing may hold that commit or not: no tracker can follow it, and every observation would
    // read its whole result again. The commit is already writing its last pages, so a delivery on
    // a worker waits for it, up to `kSnapshotSettleTime`, and takes the snapshot again. The main
    // thread never sleeps for it: it takes the snapshot again once, at once.
    static constexpr std::chrono::milliseconds kSnapshotSettleTime{10};
    void settleSnapshot();
    // Whether another thread's commit is finishing now, and a delivery from the main thread's
    // event loop is to come again at the loop's next turn instead (for up to `kSnapshotSettleTime`).
    bool deferDelivery(bool fromEventLoop);
    std::optional<std::chrono::steady_clock::time_point> deferredSince;
    // Whether a first delivery is to take a tracker a worker built, which needs a known snapshot.
    bool awaitsWorkerTracker() const;
    bool requireWrite(const char* what);
    void fail(StoreError::Kind kind, const QString& message);
    void bumpVersion() { ++version; }
    void forgetSnapshot() { snapshotFrom = snapshotTo = snapshotGeneration = 0; }
    void clearCaches() {
        rowCache.clear();
        listCache.clear();
        cacheGeneration = 0;
    }
    // Brings the caches to the snapshot just taken (`generation`, 0 when not known).
    void reconcileCaches(quint64 generation);
    // Class index of an object's schema, checking that it matches the store's declaration.
    int classFor(const ObjectSchema& schema);

    // Reading rows and lists.
    CachedRow* row(int cls, qint64 row);
    // Caches the row of class `cls` whose columns start at `first` in the statement's current row,
    // and the rows of its owned links that follow them, where not cached yet.
    void cacheRowWithLinks(sqlite3_stmt* statement, int first, int cls, qint64 row);
    // Reads one owned list of objects (with their rows) of up to kOwnersReadTogether rows of class
    // `cls` into the list cache, in one statement instead of one a row.
    void cacheOwnedList(int cls, int prop, const std::vector<qint64>& owners);
    // The rows a result's first batch read (about a screen): a list one of them owns is read for
    // all of them, as a view reads the same parts of each row it shows.
    struct {
        int cls = -1;
        std::vector<qint64> rows;
    } firstResults;
    void dropRow(int cls, qint64 row) { rowCache.remove(rowKey(cls, row)); }
    const std::pair<std::vector<qint64>, QVariantList>& listRows(int cls, int prop, qint64 owner);
    // The cached entry itself, for a write that changes it in place (valid until the next read of
    // another list).
    std::pair<std::vector<qint64>, QVariantList>& listRowsForWrite(int cls, int prop, qint64 owner) {
        return const_cast<std::pair<std::vector<qint64>, QVariantList>&>(listRows(cls, prop, owner));
    }
    // One entry of a list, (position, element). Near the head of a list not cached it is read alone:
    // taking the newest status of a long timeline must not read the timeline.
    std::optional<std::pair<qint64, QVariant>> listEntryAt(int cls, int prop, qint64 owner, qsizetype index);
    QVariant readValue(int cls, qint64 row, int prop);
    qint64 lookupPrimaryKey(int cls, const QVariant& key);

    // Writing.
    struct AddContext {
        UpdatePolicy policy = UpdatePolicy::Error;
        QHash<ObjectData*, qint64> added;
        struct Fixup {
            int cls;
            qint64 row;
            int prop;
            std::shared_ptr<ObjectData> target;
        };
        std::vector<Fixup> fixups;
    };
    qint64 addObject(const std::shared_ptr<ObjectData>& data, AddContext& ctx);
    qint64 addGraph(const std::shared_ptr<ObjectData>& data, UpdatePolicy policy);
    bool updateExisting(int cls, qint64 row, const std::shared_ptr<ObjectData>& data, AddContext& ctx);
    bool writeValue(int cls, qint64 row, int prop, const QVariant& value);
    bool writeLink(int cls, qint64 row, int prop, const Object& target);
    bool writeStored(int cls, qint64 row, int prop, const QVariant& stored, bool onlyIfChanged);
    bool listInsert(int cls, int prop, qint64 owner, qsizetype index, const std::vector<QVariant>& elements);
    bool listRemove(int cls, int prop, qint64 owner, qsizetype index);
    bool listClear(int cls, int prop, qint64 owner);
    qint64 targetRowFor(const Object& object, int targetCls, AddContext& ctx);
    void removeRow(int cls, qint64 row);
    void collectCascade(int cls, qint64 row, const QStringList& skip, QSet<QPair<int, qint64>>& seen,
                        std::vector<std::pair<int, qint64>>& order);

    // Queries.
    CompiledQuery compile(const Query& query);
    bool evaluate(ResultsState& state);
    // Starts building the tracker of a result just observed on a worker, so its first delivery
    // (queued behind what this thread is doing) need not read the whole result here. The build's
    // key, empty when none was started. `awaited`: the first delivery waits for it (else the
    // observation's first rows show meanwhile, and it runs at a lower priority).
    QByteArray buildTrackerElsewhere(const ResultsState& state, bool awaited);
    SharedKeys evaluateListIncrementally(ResultsState& state, const CompiledQuery& compiled, const SharedKeys& keys);
    void ensureEvaluated(ResultsState& state) {
        if (state.version != version || !state.complete)
            evaluate(state);
    }
    // Evaluates at least the first `needed` rows of the result (all of them when it is short).
    void ensurePrefix(ResultsState& state, qsizetype needed);
    // About a screen of rows: what a view opening on a result shows first.
    static constexpr qsizetype kRowsReadWithFirstResults = 32;

    // Notifications.
    void addObserver(const std::shared_ptr<Observer>& observer);
    void schedule();
    // `fromEventLoop`: a delivery this thread's event loop runs, which may leave the first delivery of
    // an observation whose tracker a worker is building to the delivery that follows the build.
    void deliver(bool fromEventLoop = false);
    bool hasPending() {
        QMutexLocker lock(&pendingMutex);
        return !pending.empty();
    }
    void enqueue(const std::shared_ptr<const CommitRecord>& record);
};

// Rows whose own properties changed, and rows that link (directly or through up to four links or
// lists) to such rows, each with the properties through which the change reached it.
using Affected = QHash<int, QHash<qint64, quint64>>;
Affected computeAffected(RealmPrivate* r, const ChangeLog& log);

// Whether a commit's changes may change what the query selects.
bool logTouches(const Query& query, const CompiledQuery& compiled, const ChangeLog& log, bool ignoreSourceList = false);
QVariant toStorage(PropertyType type, const QVariant& value, bool optional, bool* ok);
QVariant fromStorage(PropertyType type, const QVariant& stored);
quint64 nextObserverId();
std::shared_ptr<const PredicateNode> parsePredicate(const QString& text, const QList<Arg>& args, QString* error);

} // namespace nuvra::store
