#include "store/RealmPrivate.h"
#include "store/ResultTracker.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <thread>

namespace nuvra::store {

CollectionObserver::~CollectionObserver() = default;

NotificationToken::NotificationToken(std::shared_ptr<Observer> observer) : observer_(std::move(observer)) {}

NotificationToken& NotificationToken::operator=(NotificationToken&& other) noexcept {
    if (this != &other) {
        invalidate();
        observer_ = std::move(other.observer_);
    }
    return *this;
}

NotificationToken::~NotificationToken() {
    invalidate();
}

void NotificationToken::invalidate() {
    if (observer_)
        observer_->active = false;
    observer_.reset();
}

bool NotificationToken::isValid() const {
    return observer_ && observer_->active;
}
quint64 NotificationToken::id() const {
    return observer_ ? observer_->id : 0;
}

namespace {

QString idsJson(const QSet<qint64>& ids) {
    QJsonArray a;
    for (qint64 id : ids)
        a.append(qint64(id));
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

} // namespace

namespace {
// Up to this many rows of a class, the rows that link to them are looked up row by row.
constexpr qsizetype kRowByRowLimit = 16;
} // namespace

Affected computeAffected(RealmPrivate* r, const ChangeLog& log) {
    Affected result;
    QHash<int, QSet<qint64>> frontier;
    for (auto it = log.classes.cbegin(); it != log.classes.cend(); ++it) {
        if (it.value().modified.isEmpty())
            continue;
        result[it.key()] = it.value().modified;
        QSet<qint64>& f = frontier[it.key()];
        for (auto m = it.value().modified.cbegin(); m != it.value().modified.cend(); ++m)
            f.insert(m.key());
    }
    const SchemaInfo& schema = r->schema();
    for (int depth = 0; depth < 4 && !frontier.isEmpty(); ++depth) {
        QHash<int, QSet<qint64>> next;
        for (const ClassInfo& target : schema.classes) {
            auto f = frontier.constFind(target.index);
            if (f == frontier.constEnd() || f->isEmpty())
                continue;
            // A few rows (a like, an edit) are looked up one by one through the index: a lookup
            // costs a fraction of what materialising a JSON array as a table does.
            const bool few = f->size() <= kRowByRowLimit;
            const QString json = few ? QString() : idsJson(*f);
            auto holders = [&](int holderCls, int prop, const QByteArray& sql) {
                QHash<qint64, quint64>& rows = result[holderCls];
                auto found = [&](qint64 row) {
                    quint64& mask = rows[row];
                    if (!(mask & propBit(prop))) {
                        mask |= propBit(prop);
                        next[holderCls].insert(row);
                    }
                };
                auto st = r->conn->prepare(sql);
                if (!st.isValid())
                    return;
                if (!few) {
                    st.bindText(1, json);
                    while (st.step() == SQLITE_ROW)
                        found(st.columnInt(0));
                    return;
                }
                for (qint64 target : *f) {
                    sqlite3_reset(st.get());
                    st.bindInt(1, target);
                    while (st.step() == SQLITE_ROW)
                        found(st.columnInt(0));
                }
            };
            for (const auto& [holderCls, prop] : target.inboundLinks) {
                const PropInfo& pi = r->cls(holderCls).props[prop];
                holders(holderCls, prop,
                        few ? pi.selectHoldersSql
                            : QByteArray("SELECT _id FROM " + r->cls(holderCls).table + " WHERE " + pi.column +
                                         " IN (SELECT value FROM json_each(?))"));
            }
            for (const auto& [holderCls, prop] : target.inboundLists) {
                const PropInfo& pi = r->cls(holderCls).props[prop];
                holders(holderCls, prop,
                        few ? pi.listEntriesOfTargetSql
                            : QByteArray("SELECT DISTINCT owner FROM " + pi.listTable +
                                         " WHERE target IN (SELECT value FROM json_each(?))"));
            }
        }
        frontier = std::move(next);
    }
    return result;
}

namespace {

// Whether an observed result's baseline still holds on the handle's new snapshot: every commit the
// snapshot may hold beyond the baseline's is known and leaves the query alone. Otherwise (a commit
// not delivered yet, or one made before the observation began) the query runs again.
bool baselineHolds(RealmPrivate* r, const CollectionObserver& observer) {
    const ResultsState& state = *observer.state;
    if (!state.error.isEmpty())
        return true;
    if (!observer.baselineFrom || !r->snapshotTo || observer.baselineFrom > r->snapshotFrom)
        return false;
    return r->core->unchangedBetween(state.query, r->compile(state.query), observer.baselineFrom, r->snapshotTo);
}

// Indices of `seq` that form a longest increasing subsequence.
std::vector<bool> longestIncreasing(const std::vector<int>& seq) {
    std::vector<int> tails, tailIndex, prev(seq.size(), -1);
    for (int i = 0; i < int(seq.size()); ++i) {
        auto it = std::lower_bound(tails.begin(), tails.end(), seq[i]);
        const int pos = int(it - tails.begin());
        if (it == tails.end()) {
            tails.push_back(seq[i]);
            tailIndex.push_back(i);
        } else {
            *it = seq[i];
            tailIndex[pos] = i;
        }
        prev[i] = pos > 0 ? tailIndex[pos - 1] : -1;
    }
    std::vector<bool> keep(seq.size(), false);
    for (int i = tailIndex.empty() ? -1 : tailIndex.back(); i >= 0; i = prev[i])
        keep[i] = true;
    return keep;
}

CollectionChange diff(const RowIds& before, const RowIds& after, const QHash<qint64, quint64>* affected) {
    CollectionChange change;
    change.kind = CollectionChange::Kind::Update;
    if (before == after) {
        if (affected && !affected->isEmpty())
            for (int i = 0; i < int(before.size()); ++i)
                if (affected->contains(before[i])) {
                    change.modifications.append(i);
                    change.modificationsNew.append(i);
                }
        return change;
    }
    // A row a list holds twice is two entries: the n-th time it appears before is the n-th time
    // after.
    using Key = QPair<qint64, int>;
    auto index = [](const RowIds& rows) {
        QHash<Key, int> out;
        QHash<qint64, int> seen;
        out.reserve(qsizetype(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i)
            out.insert(qMakePair(rows[size_t(i)], seen[rows[size_t(i)]]++), i);
        return out;
    };
    const QHash<Key, int> oldIndex = index(before);
    const QHash<Key, int> newIndex = index(after);
    for (auto it = oldIndex.cbegin(); it != oldIndex.cend(); ++it)
        if (!newIndex.contains(it.key()))
            change.deletions.append(it.value());
    std::vector<int> commonOld, commonNew;
    {
        QHash<qint64, int> seen;
        for (int i = 0; i < int(after.size()); ++i) {
            auto it = oldIndex.constFind(qMakePair(after[size_t(i)], seen[after[size_t(i)]]++));
            if (it == oldIndex.constEnd()) {
                change.insertions.append(i);
            } else {
                commonOld.push_back(it.value());
                commonNew.push_back(i);
            }
        }
    }
    // Rows that kept their relative order stay; the others moved: reported as deleted and inserted.
    const std::vector<bool> keep = longestIncreasing(commonOld);
    for (size_t k = 0; k < keep.size(); ++k) {
        if (!keep[k]) {
            change.deletions.append(commonOld[k]);
            change.insertions.append(commonNew[k]);
        } else if (affected && affected->contains(after[commonNew[k]])) {
            change.modifications.append(commonOld[k]);
            change.modificationsNew.append(commonNew[k]);
        }
    }
    std::sort(change.deletions.begin(), change.deletions.end());
    std::sort(change.insertions.begin(), change.insertions.end());
    return change;
}

// Whether the state's ids are still those its observer's baseline was copied from.
bool stateIsBaseline(const CollectionObserver& co) {
    return co.baselineVersion && co.state->complete && co.state->version == co.baselineVersion;
}

// Brings `ids` to `now` through a change that turns the one into the other, deletions and insertions
// ascending as a tracker gives them: only the stretch from the first of them to the last is written
// again, so a page put on top of a long result costs what the page holds. False when the change
// does not fit the ids (the caller copies them).
bool followChange(RowIds& ids, const CollectionChange& change, const RowIds& now) {
    const QList<int>& deleted = change.deletions;
    const QList<int>& inserted = change.insertions;
    const size_t oldSize = ids.size(), newSize = now.size();
    if (oldSize + size_t(inserted.size()) != newSize + size_t(deleted.size()) ||
        !std::is_sorted(deleted.begin(), deleted.end()) || !std::is_sorted(inserted.begin(), inserted.end()) ||
        (!deleted.isEmpty() && (deleted.front() < 0 || size_t(deleted.back()) >= oldSize)) ||
        (!inserted.isEmpty() && (inserted.front() < 0 || size_t(inserted.back()) >= newSize)))
        return false;
    // The ids before the first deletion and insertion, and those after the last, stay as they are.
    const size_t first = std::min(deleted.isEmpty() ? oldSize : size_t(deleted.front()),
                                  inserted.isEmpty() ? newSize : size_t(inserted.front()));
    const size_t last = std::min({deleted.isEmpty() ? oldSize : oldSize - 1 - size_t(deleted.back()),
                                  inserted.isEmpty() ? newSize : newSize - 1 - size_t(inserted.back()), oldSize - first,
                                  newSize - first});
    ids.replace(first, oldSize - last - first, now.data() + first, newSize - last - first);
    Q_ASSERT(ids == now);
    return true;
}

// The state's ids become the baseline of the next delivery. Ids that did not move are not copied
// again (a long result's copy would cost more than the rest of a like's delivery), and a baseline
// that held the state's ids before the delivery follows the change the state followed.
void keepBaseline(CollectionObserver& co, bool unmoved, const CollectionChange* followed = nullptr) {
    if (!unmoved || !stateIsBaseline(co))
        if (!followed || !followChange(co.baseline, *followed, co.state->ids))
            co.baseline = co.state->ids;
    co.baselineVersion = co.state->complete ? co.state->version : 0;
}

// The change of a result whose rows all stayed in place: the rows among `affected`. The tracker
// finds where they are, so a few changed rows cost what they are, not what the result is long.
CollectionChange modifiedInPlace(const CollectionObserver& co, const QHash<qint64, quint64>* affected) {
    const RowIds& ids = co.state->ids;
    if (affected && co.tracker && co.trackerGeneration && size_t(affected->size()) < ids.size() &&
        co.tracker->ids().size() == ids.size()) {
        const std::vector<int> indices = co.tracker->indicesOf(*affected);
        if (std::all_of(indices.begin(), indices.end(), [&](int i) { return affected->contains(ids[size_t(i)]); })) {
            CollectionChange change;
            change.kind = CollectionChange::Kind::Update;
            for (int i : indices) {
                change.modifications.append(i);
                change.modificationsNew.append(i);
            }
            return change;
        }
    }
    return diff(ids, ids, affected);
}

} // namespace

bool logTouches(const Query& q, const CompiledQuery& compiled, const ChangeLog& log, bool ignoreSourceList) {
    if (!ignoreSourceList && q.source == Query::Source::List &&
        log.lists.contains(qMakePair(listKey(q.ownerCls, q.ownerProp), q.ownerRow)))
        return true;
    for (int c : compiled.classes) {
        auto it = log.classes.constFind(c);
        if (it != log.classes.constEnd() && (!it->inserted.isEmpty() || !it->deleted.isEmpty()))
            return true;
    }
    for (const auto& [c, p] : compiled.columns) {
        auto it = log.classes.constFind(c);
        if (it != log.classes.constEnd() && (it->propMask & propBit(p)))
            return true;
    }
    if (!compiled.listProps.isEmpty())
        for (const auto& l : log.lists)
            if (compiled.listProps.contains(l.first))
                return true;
    return false;
}

void RealmPrivate::addObserver(const std::shared_ptr<Observer>& observer) {
    observers.push_back(observer);
    if (!notifier) {
        notifier = std::make_unique<Notifier>(this);
        if (!QThread::currentThread()->eventDispatcher())
            qCWarning(lcObjectStore) << "an observation on a thread without an event loop is never notified";
    }
    core->addObserving(this);
    QMutexLocker lock(&pendingMutex);
    if (deliveryScheduled)
        return;
    deliveryScheduled = true;
    std::weak_ptr<Realm> weak = q->weak_from_this();
    QMetaObject::invokeMethod(
        notifier.get(),
        [weak] {
            if (RealmRef realm = weak.lock())
                realm->d_()->deliver(true);
        },
        Qt::QueuedConnection);
}

void RealmPrivate::enqueue(const std::shared_ptr<const CommitRecord>& record) {
    {
        QMutexLocker lock(&pendingMutex);
        pending.push_back(record);
    }
    schedule();
}

void RealmPrivate::schedule() {
    QMutexLocker lock(&pendingMutex);
    if (deliveryScheduled || !notifier)
        return;
    deliveryScheduled = true;
    std::weak_ptr<Realm> weak = q->weak_from_this();
    QMetaObject::invokeMethod(
        notifier.get(),
        [weak] {
            if (RealmRef realm = weak.lock())
                realm->d_()->deliver(true);
        },
        Qt::QueuedConnection);
}

bool RealmPrivate::awaitsWorkerTracker() const {
    for (const auto& weak : observers) {
        const std::shared_ptr<Observer> o = weak.lock();
        const auto* co = dynamic_cast<const CollectionObserver*>(o.get());
        if (co && !co->initialDone && !co->trackerBuildKey.isEmpty())
            return true;
    }
    return false;
}

namespace {
bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

void RealmPrivate::settleSnapshot() {
    using namespace std::chrono_literals;
    ensureRead();
    if (onMainThread()) {
        if (readOpen && !snapshotGeneration && core->finished.load() >= snapshotTo) {
            endRead();
            ensureRead();
        }
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kSnapshotSettleTime;
    while (readOpen && !snapshotGeneration && std::chrono::steady_clock::now() < deadline) {
        const quint64 underWay = snapshotTo;
        while (core->finished.load() < underWay && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50us);
        endRead();
        ensureRead();
    }
}

bool RealmPrivate::deferDelivery(bool fromEventLoop) {
    if (!fromEventLoop || !onMainThread() || core->finished.load() >= core->started.load()) {
        deferredSince.reset();
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!deferredSince)
        deferredSince = now;
    if (now - *deferredSince < kSnapshotSettleTime)
        return true;
    deferredSince.reset();
    return false;
}

namespace {

using CommitRecords = std::vector<std::shared_ptr<const CommitRecord>>;

// Observations that ended, or whose observer went, are dropped; a handle nobody observes leaves the
// file's observing handles.
void dropEndedObservations(RealmPrivate& r) {
    r.observers.erase(std::remove_if(r.observers.begin(), r.observers.end(),
                                     [](const std::weak_ptr<Observer>& o) {
                                         auto s = o.lock();
                                         return !s || !s->active;
                                     }),
                      r.observers.end());
    if (r.observers.empty())
        r.core->removeObserving(&r);
}

// A delivery while another thread's commit finishes waits for it (see deferDelivery): the records
// go back to the queue, and the read stays as it is until then, so what the main thread reads
// meanwhile agrees with what its observers were told.
bool deliveryPutOff(RealmPrivate& r, const CommitRecords& records, bool fromEventLoop) {
    if (r.observers.empty() || (records.empty() && (r.snapshotGeneration || !r.awaitsWorkerTracker())) ||
        !r.deferDelivery(fromEventLoop))
        return false;
    {
        QMutexLocker lock(&r.pendingMutex);
        r.pending.insert(r.pending.begin(), records.begin(), records.end());
    }
    if (records.empty())
        r.schedule();
    return true;
}

// The new snapshot is taken now, so every read until the next delivery agrees with it.
void takeDeliverySnapshot(RealmPrivate& r, const CommitRecords& records) {
    if (!records.empty()) {
        r.endRead();
        if (!r.observers.empty())
            r.settleSnapshot();
    } else if (!r.snapshotGeneration && r.awaitsWorkerTracker()) {
        r.settleSnapshot();
    }
}

// One delivery of a handle's commits to its observers, and what the observers share of it: the
// rows the commits reached, and the changes since each tracker's snapshot, each worked out once,
// when first asked for.
class CommitDelivery {
public:
    CommitDelivery(RealmPrivate& realm, const CommitRecords& records, bool fromEventLoop)
        : r_(realm), records_(records), fromEventLoop_(fromEventLoop) {
        for (const auto& rec : records_)
            all_.merge(rec->log);
    }
    const ChangeLog& all() const { return all_; }

    void toCollection(CollectionObserver& co);
    void toObject(ObjectObserver& oo);

private:
    // The rows reached by the commits the observer was not left out of; `skippedAll`: it was left
    // out of every one.
    Affected affectedFor(quint64 id, bool* skippedAll);
    const std::optional<std::pair<ChangeLog, Affected>>& changesSince(quint64 from);
    std::shared_ptr<ResultTracker> builtElsewhere(CollectionObserver& co);
    bool track(CollectionObserver& co);
    // The result read whole: from a tracker built now where one can be, else by the query.
    void evaluateWhole(CollectionObserver& co);
    void deliverInitial(CollectionObserver& co);
    // A first delivery whose tracker a worker is still building: at most the first rows now.
    bool waitsForWorkersTracker(CollectionObserver& co);
    // The result brought to the new snapshot; the change from the tracker when it could follow.
    // `unmoved`: the commits left the query alone, so every row stays where it was (a like, an edit).
    // `followed`: the state's ids were the tracker's and followed its change.
    std::optional<CollectionChange> bringUpToDate(CollectionObserver& co, bool* unmoved, bool* followed);
    CollectionChange changeOf(CollectionObserver& co, std::optional<CollectionChange> incremental,
                              const Affected& affected, bool unmoved) const;

    RealmPrivate& r_;
    const CommitRecords& records_;
    const bool fromEventLoop_;
    ChangeLog all_;
    std::optional<Affected> affectedAll_;
    // The changes since a tracker's snapshot, and the rows they reach, shared by the observers
    // whose trackers stand at the same snapshot.
    std::map<quint64, std::optional<std::pair<ChangeLog, Affected>>> sinceGeneration_;
};

Affected CommitDelivery::affectedFor(quint64 id, bool* skippedAll) {
    bool anySkipped = false, allSkipped = !records_.empty();
    for (const auto& rec : records_) {
        if (rec->skip.contains(id))
            anySkipped = true;
        else
            allSkipped = false;
    }
    *skippedAll = allSkipped;
    if (!anySkipped) {
        if (!affectedAll_)
            affectedAll_ = computeAffected(&r_, all_);
        return *affectedAll_;
    }
    ChangeLog partial;
    for (const auto& rec : records_)
        if (!rec->skip.contains(id))
            partial.merge(rec->log);
    return computeAffected(&r_, partial);
}

const std::optional<std::pair<ChangeLog, Affected>>& CommitDelivery::changesSince(quint64 from) {
    auto it = sinceGeneration_.find(from);
    if (it != sinceGeneration_.end())
        return it->second;
    std::optional<std::pair<ChangeLog, Affected>>& entry = sinceGeneration_[from];
    ChangeLog log;
    if (from && r_.snapshotGeneration && from <= r_.snapshotGeneration &&
        r_.core->changesBetween(from, r_.snapshotGeneration, &log)) {
        Affected reached = computeAffected(&r_, log);
        entry.emplace(std::move(log), std::move(reached));
    }
    return entry;
}

// The tracker a worker built since the observation began, brought to this snapshot. Its key was
// taken with the query compiled then: on the same snapshot the query compiles the same, and across
// commits `apply` compiles it again and gives up when it changed.
std::shared_ptr<ResultTracker> CommitDelivery::builtElsewhere(CollectionObserver& co) {
    if (co.trackerBuildKey.isEmpty())
        return nullptr;
    quint64 generation = 0;
    std::shared_ptr<ResultTracker> tracker = r_.core->takeParkedTracker(co.trackerBuildKey, &generation, true);
    co.trackerBuildKey.clear();
    if (!tracker || !r_.snapshotGeneration || generation > r_.snapshotGeneration)
        return nullptr;
    tracker->adoptQuery(co.state->query);
    if (generation == r_.snapshotGeneration)
        return tracker;
    const auto& since = changesSince(generation);
    CollectionChange ignored;
    return since && tracker->apply(&r_, since->first, since->second, &ignored) ? tracker : nullptr;
}

bool CommitDelivery::track(CollectionObserver& co) {
    co.tracker = builtElsewhere(co);
    if (!co.tracker && r_.snapshotGeneration)
        co.tracker = ResultTracker::build(&r_, co.state->query);
    co.trackerGeneration = co.tracker ? r_.snapshotGeneration : 0;
    return co.tracker != nullptr;
}

void CommitDelivery::evaluateWhole(CollectionObserver& co) {
    ResultsState& state = *co.state;
    if (state.error.isEmpty() && track(co)) {
        state.ids = co.tracker->ids();
        state.version = r_.version;
        state.complete = true;
        co.idsFromTracker = r_.version;
    } else {
        r_.evaluate(state);
        co.idsFromTracker = 0;
    }
}

void CommitDelivery::deliverInitial(CollectionObserver& co) {
    const ResultsState& state = *co.state;
    keepBaseline(co, false);
    co.baselineFrom = r_.snapshotFrom;
    co.initialDone = true;
    CollectionChange change;
    change.kind = state.error.isEmpty() ? CollectionChange::Kind::Initial : CollectionChange::Kind::Error;
    change.error = state.error;
    co.callback(change);
}

bool CommitDelivery::waitsForWorkersTracker(CollectionObserver& co) {
    if (co.initialDone || !fromEventLoop_ || co.trackerBuildKey.isEmpty() ||
        !r_.core->trackerBuildUnderWay(co.trackerBuildKey))
        return false;
    ResultsState& state = *co.state;
    if (co.firstRowsAhead && !co.firstRowsDelivered && state.error.isEmpty()) {
        co.firstRowsDelivered = true;
        r_.ensurePrefix(state, RealmPrivate::kRowsReadWithFirstResults);
        if (state.complete && state.version == r_.version) {
            // Short enough to have been read whole: that is the delivery. The worker's tracker is
            // taken at the first commit that needs one.
            deliverInitial(co);
        } else if (state.error.isEmpty()) {
            CollectionChange change;
            change.firstRowsOnly = true;
            co.callback(change);
        }
    }
    return true; // delivered once the worker is done
}

std::optional<CollectionChange> CommitDelivery::bringUpToDate(CollectionObserver& co, bool* unmoved, bool* followed) {
    ResultsState& state = *co.state;
    std::optional<CollectionChange> incremental;
    *unmoved = false;
    *followed = false;
    const bool idsAreTrackers = co.tracker && co.idsFromTracker && co.idsFromTracker == state.version &&
                                state.complete && state.ids.size() == co.tracker->ids().size();
    if (baselineHolds(&r_, co)) {
        if (!stateIsBaseline(co))
            state.ids = co.baseline;
        co.idsFromTracker = idsAreTrackers && stateIsBaseline(co) ? r_.version : 0;
        *unmoved = true;
        state.version = r_.version;
        state.complete = true;
        co.baselineVersion = r_.version;
        if (co.tracker)
            co.trackerGeneration = r_.snapshotGeneration;
        if (!co.trackerGeneration)
            co.tracker.reset();
    } else if (co.tracker && co.trackerGeneration) {
        // From what the commits touched, when every one of them is known.
        const auto& since = changesSince(co.trackerGeneration);
        CollectionChange change;
        if (since && co.tracker->apply(&r_, since->first, since->second, &change)) {
            co.trackerGeneration = r_.snapshotGeneration;
            *followed = idsAreTrackers && followChange(state.ids, change, co.tracker->ids());
            if (!*followed)
                state.ids = co.tracker->ids();
            co.idsFromTracker = r_.version;
            state.version = r_.version;
            state.complete = true;
            incremental = std::move(change);
        }
    }
    if (!incremental && (state.version != r_.version || !state.complete))
        evaluateWhole(co);
    return incremental;
}

CollectionChange CommitDelivery::changeOf(CollectionObserver& co, std::optional<CollectionChange> incremental,
                                          const Affected& affected, bool unmoved) const {
    const ResultsState& state = *co.state;
    auto a = affected.constFind(state.query.cls);
    if (!incremental) {
        const QHash<qint64, quint64>* rows = a == affected.constEnd() ? nullptr : &a.value();
        return unmoved ? modifiedInPlace(co, rows) : diff(co.baseline, state.ids, rows);
    }
    CollectionChange change = std::move(*incremental);
    // Rows changed only by commits this observer was left out of are no modifications.
    QList<int> oldIndices, newIndices;
    for (qsizetype i = 0; i < change.modifications.size(); ++i) {
        if (a != affected.constEnd() && a->contains(state.ids[size_t(change.modificationsNew[i])])) {
            oldIndices.append(change.modifications[i]);
            newIndices.append(change.modificationsNew[i]);
        }
    }
    change.modifications = oldIndices;
    change.modificationsNew = newIndices;
    return change;
}

void CommitDelivery::toCollection(CollectionObserver& co) {
    if (waitsForWorkersTracker(co))
        return;
    if (!co.initialDone) {
        evaluateWhole(co);
        deliverInitial(co);
        return;
    }
    if (records_.empty())
        return;
    bool skippedAll = false;
    const Affected affected = affectedFor(co.id, &skippedAll);
    const bool baselineWasState = stateIsBaseline(co);
    bool unmoved = false, followed = false;
    std::optional<CollectionChange> incremental = bringUpToDate(co, &unmoved, &followed);
    co.baselineFrom = r_.snapshotFrom;
    // The baseline held the ids the state had, which followed the tracker's change: it does too.
    const bool baselineFollows = followed && baselineWasState;
    if (skippedAll) {
        keepBaseline(co, unmoved, baselineFollows ? &*incremental : nullptr);
        return;
    }
    const CollectionChange change = changeOf(co, std::move(incremental), affected, unmoved);
    keepBaseline(co, unmoved, baselineFollows ? &change : nullptr);
    if (!change.isEmpty() && co.active)
        co.callback(change);
}

void CommitDelivery::toObject(ObjectObserver& oo) {
    if (records_.empty())
        return;
    bool skippedAll = false;
    const Affected affected = affectedFor(oo.id, &skippedAll);
    if (skippedAll)
        return;
    auto c = all_.classes.constFind(oo.cls);
    if (c != all_.classes.constEnd() && c->deleted.contains(oo.row)) {
        ObjectChange change;
        change.kind = ObjectChange::Kind::Deleted;
        oo.active = false;
        oo.callback(change);
        return;
    }
    auto a = affected.constFind(oo.cls);
    if (a == affected.constEnd())
        return;
    const quint64 mask = a->value(oo.row, 0);
    if (!mask)
        return;
    ObjectChange change;
    const ObjectSchema& s = *r_.cls(oo.cls).schema;
    for (int i = 0; i < s.propertyCount(); ++i)
        if (mask & propBit(i))
            change.properties << s.property(i).name;
    oo.callback(change);
}

} // namespace

void RealmPrivate::deliver(bool fromEventLoop) {
    const RealmRef keep = self(); // alive while callbacks run
    CommitRecords records;
    {
        QMutexLocker lock(&pendingMutex);
        deliveryScheduled = false;
        if (inWrite || delivering)
            return; // the running write's commit (or cancel), or the running delivery, schedules again
        records.swap(pending);
    }
    delivering = true;
    struct Done {
        RealmPrivate* d;
        ~Done() {
            d->delivering = false;
            if (d->hasPending())
                d->schedule();
        }
    } done{this};
    dropEndedObservations(*this);
    if (deliveryPutOff(*this, records, fromEventLoop))
        return;
    CommitDelivery delivery(*this, records, fromEventLoop);
    takeDeliverySnapshot(*this, records);
    const auto current = observers; // callbacks may add or end observations
    for (const auto& weak : current) {
        std::shared_ptr<Observer> o = weak.lock();
        if (!o || !o->active)
            continue;
        if (auto* co = dynamic_cast<CollectionObserver*>(o.get()))
            delivery.toCollection(*co);
        else if (auto* oo = dynamic_cast<ObjectObserver*>(o.get()))
            delivery.toObject(*oo);
    }
}

NotificationToken Results::observe(std::function<void(const CollectionChange&)> callback, FirstDelivery first) const {
    RealmPrivate* r = s_ && s_->realm ? s_->realm->d_() : nullptr;
    if (!r || !r->checkThread("observe"))
        return NotificationToken();
    auto o = std::make_shared<CollectionObserver>();
    o->id = nextObserverId();
    o->realm = s_->realm;
    o->state = s_;
    o->callback = std::move(callback);
    o->firstRowsAhead = first == FirstDelivery::firstRowsAhead;
    r->addObserver(o);
    // The first delivery comes from this thread's event loop, after what the thread does now.
    if (QThread::currentThread()->eventDispatcher() && !r->inWrite)
        o->trackerBuildKey = r->buildTrackerElsewhere(*s_, !o->firstRowsAhead);
    return NotificationToken(o);
}

NotificationToken Object::observe(std::function<void(const ObjectChange&)> callback) const {
    if (!d_ || !d_->managed())
        return NotificationToken();
    RealmPrivate* r = d_->realm->d_();
    if (!r->checkThread("observe"))
        return NotificationToken();
    auto o = std::make_shared<ObjectObserver>();
    o->id = nextObserverId();
    o->realm = d_->realm;
    o->cls = d_->cls;
    o->row = d_->row;
    o->callback = std::move(callback);
    r->addObserver(o);
    return NotificationToken(o);
}

} // namespace nuvra::store
