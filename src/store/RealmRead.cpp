/*
 * Serves reads of rows, lists and primary keys from SQLite through two caches: rows by class and
 * row id, lists by class, property and owner. row and listRows call ensureRead before they look in
 * a cache, and reconcileCaches drops what a move to another generation has made stale. Lists are
 * read singly or, for the owners in firstResults, together; target rows that come along go to the
 * row cache. The Realm methods turn class names and keys into objects that refer to a row.
 */
#include "store/RealmPrivate.h"

namespace nuvra::store {

// Drops only what the core reports as changed between the two generations, so the rest stays
// usable. Going from 5 to 7 drops the rows and lists logged for that span; going from 7 to 5 ends
// in clearCaches.
void RealmPrivate::reconcileCaches(quint64 generation) {
    if (cacheGeneration == generation)
        return;
    ChangeLog log;
    // No usable difference exists when either generation is zero, when the new one is older, or
    // when changesBetween cannot give the changes. Keeping entries then would risk serving stale
    // values.
    if (!cacheGeneration || !generation || generation < cacheGeneration ||
        !core->changesBetween(cacheGeneration, generation, &log)) {
        clearCaches();
        cacheGeneration = generation;
        return;
    }
    for (auto it = log.classes.cbegin(); it != log.classes.cend(); ++it) {
        for (auto m = it->modified.cbegin(); m != it->modified.cend(); ++m)
            dropRow(it.key(), m.key());
        for (qint64 row : it->deleted)
            dropRow(it.key(), row);
    }
    for (const auto& l : std::as_const(log.lists))
        listCache.remove(l);
    cacheGeneration = generation;
}

// A null result means that the row is missing or could not be read. Nothing is cached for it, so
// the next call asks the database again.
CachedRow* RealmPrivate::row(int cls, qint64 rowId) {
    ensureRead(); // a new snapshot first drops what changed
    const qint64 key = rowKey(cls, rowId);
    if (CachedRow* cached = rowCache.find(key))
        return cached;
    const ClassInfo& ci = this->cls(cls);
    auto st = conn->prepare(ci.selectRowSql);
    if (!st.isValid())
        return nullptr;
    st.bindInt(1, rowId);
    // A row that cannot be read (a damaged file, a failing disk) reads as missing; the failure
    // itself has gone to the application (StoreFaults.h).
    if (st.step() != SQLITE_ROW)
        return nullptr;
    return rowCache.insert(key, CachedRow::read(st.get(), 0, int(ci.columnProps.size())));
}

// Caches rows out of a statement that already stands on a result row, without a query of its own.
// A linked row has its id in one column and its properties right after: with first 1 and
// firstColumn 5, the id is column 6 and the properties start at 7.
void RealmPrivate::cacheRowWithLinks(sqlite3_stmt* statement, int first, int cls, qint64 rowId) {
    const ClassInfo& ci = this->cls(cls);
    rowCache.readIfMissing(rowKey(cls, rowId), statement, first, int(ci.columnProps.size()));
    for (const ClassInfo::LinkedRead& linked : ci.linkedReads) {
        const int idColumn = first + linked.firstColumn;
        if (sqlite3_column_type(statement, idColumn) == SQLITE_NULL)
            continue;
        rowCache.readIfMissing(rowKey(linked.cls, sqlite3_column_int64(statement, idColumn)), statement, idColumn + 1,
                               int(this->cls(linked.cls).columnProps.size()));
    }
}

QVariant RealmPrivate::readValue(int cls, qint64 rowId, int prop) {
    const PropInfo& pi = this->cls(cls).props[prop];
    if (pi.rowColumn < 0)
        return QVariant();
    CachedRow* r = row(cls, rowId);
    if (!r)
        return QVariant();
    return fromStorage(pi.type, r->at(pi.rowColumn));
}

// Both parts run in parallel: a position in the first, the value or the target's row id in the
// second. The reference points into listCache, which a later read may clear, so copy what must
// outlast another call.
const std::pair<std::vector<qint64>, QVariantList>& RealmPrivate::listRows(int cls, int prop, qint64 owner) {
    ensureRead();
    const auto key = qMakePair(listKey(cls, prop), owner);
    auto it = listCache.find(key);
    if (it != listCache.end())
        return it.value();
    const PropInfo& pi = this->cls(cls).props[prop];
    // The first owner of a screen whose list is read: the list is read for the whole screen.
    if (!pi.listSelectRowsOfOwnersSql.isEmpty() && cls == firstResults.cls &&
        std::find(firstResults.rows.begin(), firstResults.rows.end(), owner) != firstResults.rows.end()) {
        // This may leave the owner uncached, when too many lists are missing or the query fails;
        // the single read below then takes over.
        cacheOwnedList(cls, prop, firstResults.rows);
        it = listCache.find(key);
        if (it != listCache.end())
            return it.value();
    }
    std::pair<std::vector<qint64>, QVariantList> entry;
    const bool objects = pi.type == PropertyType::List;
    // An owned list's rows are read with it: whoever reads a status's entities reads them all.
    const bool withRows = !pi.listSelectRowsSql.isEmpty();
    auto st = conn->prepare(withRows ? pi.listSelectRowsSql : pi.listSelectSql);
    int rc = SQLITE_DONE;
    if (st.isValid()) {
        st.bindInt(1, owner);
        const int targetCls = pi.target;
        const int n = withRows ? int(this->cls(targetCls).columnProps.size()) : 0;
        // Column 0 is the position and column 1 the value or target row id. With rows, a column 2
        // that is not NULL says that the target's properties follow from column 3; an entry
        // without them still stays in the list.
        while ((rc = st.step()) == SQLITE_ROW) {
            entry.first.push_back(st.columnInt(0));
            if (!objects) {
                entry.second.append(st.columnValue(1));
                continue;
            }
            const qint64 target = st.columnInt(1);
            entry.second.append(QVariant(qlonglong(target)));
            if (withRows && !st.columnIsNull(2))
                rowCache.readIfMissing(rowKey(targetCls, target), st.get(), 3, n);
        }
    }
    if (!st.isValid() || rc != SQLITE_DONE) {
        // Not kept: part of a list is not the list. Reads as empty this time (the failure went to
        // the application); the next read tries again.
        static thread_local std::pair<std::vector<qint64>, QVariantList> unread;
        unread = {};
        return unread;
    }
    // Cleared before the insert, because the returned reference must point at an entry that is
    // still there.
    if (listCache.size() > kListCacheLimit)
        listCache.clear();
    return listCache.insert(key, std::move(entry)).value();
}

// Fetches one entry by index without loading a long list, as long as the index is small and the
// list is not cached. Other cases go through listRows.
std::optional<std::pair<qint64, QVariant>> RealmPrivate::listEntryAt(int cls, int prop, qint64 owner, qsizetype index) {
    if (index < 0)
        return std::nullopt;
    ensureRead();
    const PropInfo& pi = this->cls(cls).props[prop];
    // A list whose rows are read with it (a status's entities) is read whole, for the screen it is on.
    if (index < kListHeadLimit && pi.listSelectRowsSql.isEmpty() &&
        !listCache.contains(qMakePair(listKey(cls, prop), owner))) {
        auto st = conn->prepare(pi.listEntryAtSql);
        if (st.isValid()) {
            st.bindInt(1, owner);
            st.bindInt(2, index);
            if (st.step() != SQLITE_ROW)
                return std::nullopt;
            return std::pair{st.columnInt(0), st.columnValue(1)};
        }
    }
    const auto& rows = listRows(cls, prop, owner);
    if (index >= qsizetype(rows.first.size()))
        return std::nullopt;
    return std::pair{rows.first[size_t(index)], rows.second.at(index)};
}

void RealmPrivate::cacheOwnedList(int cls, int prop, const std::vector<qint64>& owners) {
    const PropInfo& pi = this->cls(cls).props[size_t(prop)];
    const qint64 key = listKey(cls, prop);
    std::vector<qint64> missing;
    for (qint64 owner : owners)
        if (!listCache.contains(qMakePair(key, owner)))
            missing.push_back(owner);
    // The statement has room for kOwnersReadTogether owners, and only uncached ones count: 30
    // owners with 25 cached need 5 places.
    if (missing.empty() || missing.size() > size_t(kOwnersReadTogether))
        return;
    auto st = conn->prepare(pi.listSelectRowsOfOwnersSql);
    if (!st.isValid())
        return;
    for (int n = 0; n < kOwnersReadTogether; ++n) {
        if (size_t(n) < missing.size())
            st.bindInt(n + 1, missing[size_t(n)]);
        else
            st.bind(n + 1, QVariant());
    }
    QHash<qint64, std::pair<std::vector<qint64>, QVariantList>> read;
    const int targetCls = pi.target;
    const int n = int(this->cls(targetCls).columnProps.size());
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        // Rows are grouped by the owner in column 0 and keep their order of arrival, so the query
        // must deliver each list in position order.
        auto& entry = read[st.columnInt(0)];
        entry.first.push_back(st.columnInt(1));
        const qint64 target = st.columnInt(2);
        entry.second.append(QVariant(qlonglong(target)));
        if (!st.columnIsNull(3))
            rowCache.readIfMissing(rowKey(targetCls, target), st.get(), 4, n);
    }
    if (rc != SQLITE_DONE)
        return; // read one by one, as if never read together
    if (listCache.size() + qsizetype(missing.size()) > kListCacheLimit)
        listCache.clear();
    // An owner without any row gets an empty pair from take and is cached as an empty list, so it
    // is not asked for again.
    for (qint64 owner : missing)
        listCache.insert(qMakePair(key, owner), read.take(owner));
}

// Returns -1 alike for a class without a primary key, a key that does not convert, a key not found
// and a failed query.
qint64 RealmPrivate::lookupPrimaryKey(int cls, const QVariant& key) {
    const ClassInfo& ci = this->cls(cls);
    const int pk = ci.schema->primaryKeyIndex();
    if (pk < 0)
        return -1;
    ensureRead();
    bool ok = false;
    const QVariant stored = toStorage(ci.props[pk].type, key, true, &ok);
    if (!ok)
        return -1;
    auto st = conn->prepare(ci.pkLookupSql);
    if (!st.isValid())
        return -1;
    st.bind(1, stored);
    return st.step() == SQLITE_ROW ? st.columnInt(0) : -1;
}

// A matching name is not enough: the layout must match too, or values would go by the wrong
// property indexes. The comparison runs once for a schema object and is remembered under its
// address.
int RealmPrivate::classFor(const ObjectSchema& schema) {
    const int cls = this->schema().indexOf(schema.name());
    if (cls < 0)
        return -1;
    const ClassInfo& ci = this->cls(cls);
    if (ci.schema.get() == &schema)
        return cls;
    auto it = layoutChecked.constFind(&schema);
    if (it == layoutChecked.constEnd())
        it = layoutChecked.insert(&schema, ci.schema->sameLayout(schema));
    return it.value() ? cls : -1;
}

Results Realm::objects(const QString& className) const {
    auto state = std::make_shared<ResultsState>();
    state->realm = d->self();
    state->query.cls = d->schema().indexOf(className);
    if (state->query.cls < 0)
        state->error = className + QLatin1String(" is not a class of the store");
    return Results(state);
}

Object Realm::object(const QString& className, const QVariant& primaryKey) const {
    if (!d->checkThread("object"))
        return Object();
    const int cls = d->schema().indexOf(className);
    if (cls < 0)
        return Object();
    const qint64 row = d->lookupPrimaryKey(cls, primaryKey);
    if (row < 0)
        return Object();
    return Object(ObjectData::managed(d->self(), cls, row, d->cls(cls).schema));
}

Object Realm::objectAtRow(const QString& className, qint64 rowId) const {
    if (!d->checkThread("objectAtRow"))
        return Object();
    const int cls = d->schema().indexOf(className);
    // row proves that the row exists and leaves it cached for the reads that follow.
    if (cls < 0 || !d->row(cls, rowId))
        return Object();
    return Object(ObjectData::managed(d->self(), cls, rowId, d->cls(cls).schema));
}

} // namespace nuvra::store
