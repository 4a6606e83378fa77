/*
 * Applies writes to SQLite and keeps the change log and the caches in step: a successful statement
 * is logged, the cached row or list is patched or dropped, and the version moves on. The Realm
 * calls check for a write first and hand over to RealmPrivate. Adding walks an object graph,
 * inserting link targets before the row that needs their ids and list elements after it; links
 * back to an object still being inserted are set at the end. Removing detaches a row from the
 * links and lists that hold it before deleting it.
 */
#include "store/RealmPrivate.h"

namespace nuvra::store {

namespace {
// Neighbours lie 1048576 apart so that an insert between them can take a free position without
// moving others. Repeated single inserts at the same spot halve the gap, so after 20 of them it is
// 1 and the next one renumbers the list.
constexpr qint64 kGap = qint64(1) << 20;

// An invalid and a null QVariant both stand for NULL here, though QVariant's own comparison may
// tell them apart.
bool sameStored(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a == b;
}
} // namespace

// Expects a value already converted by toStorage. With onlyIfChanged, a value equal to the one in
// the row returns true without an update, a log entry or a new version, so nothing counts as
// changed.
bool RealmPrivate::writeStored(int cls, qint64 rowId, int prop, const QVariant& stored, bool onlyIfChanged) {
    const ClassInfo& ci = this->cls(cls);
    const PropInfo& pi = ci.props[prop];
    const qint64 key = rowKey(cls, rowId);
    if (onlyIfChanged) {
        if (CachedRow* r = row(cls, rowId); r && sameStored(r->at(pi.rowColumn), stored))
            return true;
    }
    auto st = conn->prepare(pi.updateSql);
    if (!st.isValid()) {
        fail(StoreError::Kind::Write, conn->lastError());
        return false;
    }
    st.bind(1, stored);
    st.bindInt(2, rowId);
    if (st.step() != SQLITE_DONE) {
        fail(StoreError::Kind::Write, conn->lastError());
        return false;
    }
    // An UPDATE that matches no row still ends in SQLITE_DONE; the change count tells that the row
    // is gone.
    if (sqlite3_changes(conn->db()) == 0) {
        fail(StoreError::Kind::Write, QStringLiteral("a deleted %1 object was written").arg(ci.name));
        return false;
    }
    log.modified(cls, rowId, prop);
    if (CachedRow* cached = rowCache.findForWrite(key))
        cached->set(pi.rowColumn, stored);
    bumpVersion();
    return true;
}

bool RealmPrivate::writeValue(int cls, qint64 rowId, int prop, const QVariant& value) {
    const PropInfo& pi = this->cls(cls).props[prop];
    if (pi.rowColumn < 0 || !this->cls(cls).schema->property(prop).isScalar()) {
        fail(StoreError::Kind::Schema,
             QStringLiteral("%1 is not a plain property").arg(this->cls(cls).schema->property(prop).name));
        return false;
    }
    bool ok = false;
    const QVariant stored = toStorage(pi.type, value, pi.optional, &ok);
    if (!ok) {
        fail(StoreError::Kind::Write, QStringLiteral("a value of the wrong kind for %1.%2")
                                          .arg(this->cls(cls).name, this->cls(cls).schema->property(prop).name));
        return false;
    }
    return writeStored(cls, rowId, prop, stored, false);
}

// Gives the row id to store for a link or list element, adding the object first if it is not in
// the store yet. A null object gives -1 without an error. Callers must test for any negative
// value, since addObject answers -2 for an object whose own insert is still under way.
qint64 RealmPrivate::targetRowFor(const Object& object, int targetCls, AddContext& ctx) {
    if (object.isNull())
        return -1;
    const auto& data = object.data_();
    if (data->managed()) {
        if (data->realm.get() != q) {
            fail(StoreError::Kind::Write, QStringLiteral("an object of another store handle was linked"));
            return -1;
        }
        if (data->cls != targetCls) {
            fail(StoreError::Kind::Write, QStringLiteral("a %1 object was linked where %2 belongs")
                                              .arg(this->cls(data->cls).name, this->cls(targetCls).name));
            return -1;
        }
        return data->row;
    }
    // Checked before addObject, so that an object of the wrong class is not inserted on the way to
    // the error.
    if (classFor(*data->schema) != targetCls) {
        fail(StoreError::Kind::Write, QStringLiteral("a %1 object was linked where %2 belongs")
                                          .arg(data->schema->name(), this->cls(targetCls).name));
        return -1;
    }
    return addObject(data, ctx);
}

// Adds the object and what it reaches, then writes the links that had to wait. If A and B link to
// each other, adding A first inserts B with a NULL link, then A pointing to B, and the fixup sets
// B's link to A's new row.
qint64 RealmPrivate::addGraph(const std::shared_ptr<ObjectData>& data, UpdatePolicy policy) {
    AddContext ctx;
    ctx.policy = policy;
    const qint64 row = addObject(data, ctx);
    for (const auto& f : ctx.fixups) {
        const qint64 target = ctx.added.value(f.target.get(), -1);
        if (target >= 0)
            writeStored(f.cls, f.row, f.prop, qlonglong(target), false);
    }
    bumpVersion();
    return row;
}

// Writes the given object over the stored row, so properties the caller did not set are
// overwritten too. With UpdatePolicy::Modified, columns that already hold the value are left
// alone; lists are rewritten regardless.
bool RealmPrivate::updateExisting(int cls, qint64 rowId, const std::shared_ptr<ObjectData>& data, AddContext& ctx) {
    const ClassInfo& ci = this->cls(cls);
    const bool onlyChanged = ctx.policy == UpdatePolicy::Modified;
    for (int i = 0; i < int(ci.props.size()); ++i) {
        const PropInfo& pi = ci.props[i];
        if (i == ci.schema->primaryKeyIndex())
            continue;
        switch (pi.type) {
        case PropertyType::LinkingObjects: break;
        case PropertyType::Link: {
            const qint64 t = targetRowFor(data->linkAt(i), pi.target, ctx);
            writeStored(cls, rowId, i, t < 0 ? QVariant() : QVariant(qlonglong(t)), onlyChanged);
            break;
        }
        case PropertyType::List:
        case PropertyType::ValueList: {
            // Targets are resolved before the old entries go. listClear then leaves an empty list
            // in the cache, so listInsert starts over with positions 0, 1048576, 2097152.
            std::vector<QVariant> elements;
            if (pi.type == PropertyType::List) {
                for (const Object& o : data->listAt(i)) {
                    const qint64 t = targetRowFor(o, pi.target, ctx);
                    if (t >= 0)
                        elements.emplace_back(qlonglong(t));
                }
            } else {
                const PropertyType et = ci.schema->property(i).elementType;
                for (const QVariant& v : data->valueListAt(i)) {
                    bool ok = false;
                    elements.push_back(toStorage(et, v, true, &ok));
                }
            }
            listClear(cls, i, rowId);
            listInsert(cls, i, rowId, 0, elements);
            break;
        }
        default: {
            bool ok = false;
            const QVariant stored = toStorage(pi.type, data->values[i], pi.optional, &ok);
            if (!ok) {
                fail(StoreError::Kind::Write,
                     QStringLiteral("a value of the wrong kind for %1.%2").arg(ci.name, ci.schema->property(i).name));
                return false;
            }
            writeStored(cls, rowId, i, stored, onlyChanged);
        }
        }
    }
    return true;
}

// Turns an unmanaged object into a row and returns its id, or a negative number on failure. The
// ids dictate the order: link targets come first because the row stores theirs, list elements last
// because their entries need this row's. ctx.added keeps an object reached twice from being
// inserted twice.
qint64 RealmPrivate::addObject(const std::shared_ptr<ObjectData>& data, AddContext& ctx) {
    if (data->managed()) {
        if (data->realm.get() != q) {
            fail(StoreError::Kind::Write, QStringLiteral("an object of another store handle was added"));
            return -1;
        }
        return data->row;
    }
    auto seen = ctx.added.constFind(data.get());
    if (seen != ctx.added.constEnd())
        return seen.value();
    const int cls = classFor(*data->schema);
    if (cls < 0) {
        fail(StoreError::Kind::Schema,
             QStringLiteral("%1 is not a class of the store, or is declared differently").arg(data->schema->name()));
        return -1;
    }
    const ClassInfo& ci = this->cls(cls);
    const int pk = ci.schema->primaryKeyIndex();
    if (pk >= 0) {
        // With a key already in the store the policy decides: Error refuses, the others write the
        // values to the existing row and bind the object to it.
        const qint64 existing = lookupPrimaryKey(cls, data->values[pk]);
        if (existing >= 0) {
            if (ctx.policy == UpdatePolicy::Error) {
                fail(StoreError::Kind::Write,
                     QStringLiteral("a %1 object with this primary key exists already").arg(ci.name));
                return -1;
            }
            // Recorded before the update, so a path through the graph that leads back here finds
            // the row and does not start another update.
            ctx.added.insert(data.get(), existing);
            updateExisting(cls, existing, data, ctx);
            data->realm = self();
            data->cls = cls;
            data->row = existing;
            return existing;
        }
    }
    // -2 marks an object that has been started but has no row id yet.
    ctx.added.insert(data.get(), -2);

    std::vector<std::pair<int, std::shared_ptr<ObjectData>>> cycles;
    QVariantList bound;
    bound.reserve(qsizetype(ci.columnProps.size()));
    for (int prop : ci.columnProps) {
        const PropInfo& pi = ci.props[prop];
        if (pi.type == PropertyType::Link) {
            const Object& target = data->linkAt(prop);
            // An object not met so far gives 0, so this matches just those in the middle of their
            // own insert, including this one when it links to itself.
            if (!target.isNull() && !target.data_()->managed() && ctx.added.value(target.data_().get(), 0) == -2) {
                cycles.emplace_back(prop, target.data_());
                bound.append(QVariant());
                continue;
            }
            const qint64 t = targetRowFor(target, pi.target, ctx);
            bound.append(t < 0 ? QVariant() : QVariant(qlonglong(t)));
        } else {
            bool ok = false;
            bound.append(toStorage(pi.type, data->values[prop], pi.optional, &ok));
            if (!ok) {
                fail(
                    StoreError::Kind::Write,
                    QStringLiteral("a value of the wrong kind for %1.%2").arg(ci.name, ci.schema->property(prop).name));
                return -1;
            }
        }
    }
    qint64 rowId = -1;
    {
        auto st = conn->prepare(ci.insertSql);
        if (!st.isValid()) {
            fail(StoreError::Kind::Write, conn->lastError());
            return -1;
        }
        for (int i = 0; i < bound.size(); ++i)
            st.bind(i + 1, bound[i]);
        if (st.step() != SQLITE_DONE) {
            fail(StoreError::Kind::Write, conn->lastError());
            return -1;
        }
        // Has to be read before the list inserts below, which run on the same connection and can
        // change it.
        rowId = sqlite3_last_insert_rowid(conn->db());
    }
    log.inserted(cls, rowId);
    // Replaces the -2 before the lists are walked, so a listed object that links back to this one
    // gets the real row.
    ctx.added.insert(data.get(), rowId);
    for (auto& [prop, target] : cycles)
        ctx.fixups.push_back({cls, rowId, prop, target});

    for (int prop : ci.ownLists) {
        const PropInfo& pi = ci.props[prop];
        auto st = conn->prepare(pi.listInsertSql);
        if (!st.isValid()) {
            fail(StoreError::Kind::Write, conn->lastError());
            return -1;
        }
        qint64 pos = 0;
        if (pi.type == PropertyType::List) {
            for (const Object& o : data->listAt(prop)) {
                // Resolved before the parameters are bound, because adding the target can run
                // further statements. A target that is refused takes up no position.
                const qint64 t = targetRowFor(o, pi.target, ctx);
                if (t < 0)
                    continue;
                st.bindInt(1, rowId);
                st.bindInt(2, pos);
                st.bindInt(3, t);
                if (st.step() != SQLITE_DONE)
                    fail(StoreError::Kind::Write, conn->lastError());
                // SQLite takes new bindings only after a reset, so the statement is reset for each
                // entry.
                sqlite3_reset(st.get());
                pos += kGap;
            }
        } else {
            const PropertyType et = ci.schema->property(prop).elementType;
            for (const QVariant& v : data->valueListAt(prop)) {
                bool ok = false;
                st.bindInt(1, rowId);
                st.bindInt(2, pos);
                st.bind(3, toStorage(et, v, true, &ok));
                if (st.step() != SQLITE_DONE)
                    fail(StoreError::Kind::Write, conn->lastError());
                sqlite3_reset(st.get());
                pos += kGap;
            }
        }
    }
    // The same object, now a row of the store.
    data->realm = self();
    data->cls = cls;
    data->row = rowId;
    // The row and its list entries now hold this content; the object keeps its class and row id to
    // find them.
    data->values.clear();
    data->links.clear();
    data->lists.clear();
    data->valueLists.clear();
    return rowId;
}

// A null target clears the link. An unmanaged target is added with its graph under
// UpdatePolicy::Error, so one whose primary key is already stored makes the call fail; a managed
// one is checked for its handle and class.
bool RealmPrivate::writeLink(int cls, qint64 rowId, int prop, const Object& target) {
    const PropInfo& pi = this->cls(cls).props[prop];
    if (pi.type != PropertyType::Link) {
        fail(StoreError::Kind::Schema,
             QStringLiteral("%1 is not a link").arg(this->cls(cls).schema->property(prop).name));
        return false;
    }
    qint64 t = -1;
    if (!target.isNull()) {
        if (!target.data_()->managed()) {
            if (classFor(*target.data_()->schema) != pi.target) {
                fail(StoreError::Kind::Write, QStringLiteral("a link to an object of the wrong class"));
                return false;
            }
            t = addGraph(target.data_(), UpdatePolicy::Error);
        } else {
            AddContext ctx;
            t = targetRowFor(target, pi.target, ctx);
        }
        // A target was given but has no row; going on would store NULL and clear the link.
        if (t < 0)
            return false;
    }
    return writeStored(cls, rowId, prop, t < 0 ? QVariant() : QVariant(qlonglong(t)), false);
}

// Places the elements before index and keeps their order. An uncached list can be extended at
// either end from its edge position alone; otherwise new positions are fitted into the cached
// list, and if the neighbours are too close the whole list is numbered afresh. Positions only have
// to rise, not to be evenly spaced.
bool RealmPrivate::listInsert(int cls, int prop, qint64 owner, qsizetype index, const std::vector<QVariant>& elements) {
    if (elements.empty())
        return true;
    const PropInfo& pi = this->cls(cls).props[prop];
    const bool objects = pi.type == PropertyType::List;
    const auto key = qMakePair(listKey(cls, prop), owner);
    const qsizetype k = qsizetype(elements.size());
    auto writeEntries = [&](const std::vector<qint64>& positions, const QVariantList& values, qsizetype from,
                            qsizetype to) {
        auto st = conn->prepare(pi.listInsertSql);
        if (!st.isValid()) {
            fail(StoreError::Kind::Write, conn->lastError());
            return false;
        }
        for (qsizetype i = from; i < to; ++i) {
            st.bindInt(1, owner);
            st.bindInt(2, positions[size_t(i)]);
            st.bind(3, values[i]);
            if (st.step() != SQLITE_DONE) {
                fail(StoreError::Kind::Write, conn->lastError());
                return false;
            }
            sqlite3_reset(st.get());
        }
        return true;
    };
    auto done = [&] {
        dropRow(cls, owner);
        bumpVersion();
        return true;
    };

    // At either end of a list not read yet, its end position is all that is needed: a page put on
    // top of a long timeline does not read the timeline.
    if ((index == 0 || index == kListEnd) && !listCache.contains(key)) {
        auto edge = conn->prepare(index == 0 ? pi.listFirstPosSql : pi.listLastPosSql);
        edge.bindInt(1, owner);
        const int rc = edge.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            fail(StoreError::Kind::Write, conn->lastError());
            return false;
        }
        const bool empty = rc == SQLITE_DONE;
        const qint64 end = empty ? 0 : edge.columnInt(0);
        if (empty || index == kListEnd || end > std::numeric_limits<qint64>::min() / 2) {
            std::vector<qint64> positions(static_cast<size_t>(k));
            QVariantList values;
            values.reserve(k);
            for (qsizetype i = 0; i < k; ++i) {
                // Two entries on an empty list get 0 and 1048576. Before a first position of 0
                // they get -2097152 and -1048576, after a last position of 0 they get 1048576 and
                // 2097152.
                positions[size_t(i)] = empty ? i * kGap : index == 0 ? end - (k - i) * kGap : end + (i + 1) * kGap;
                values.append(elements[size_t(i)]);
            }
            if (!writeEntries(positions, values, 0, k))
                return false;
            // A list of plain values has no target rows to name in the log, so it is marked as
            // reset as a whole.
            for (qsizetype i = 0; i < k; ++i) {
                if (objects)
                    log.listInserted(cls, prop, owner, positions[size_t(i)], values[i].toLongLong());
                else
                    log.listReset(cls, prop, owner);
            }
            return done();
        }
    }

    // Changed in place: copying a long list for each insert would cost what the list costs.
    std::pair<std::vector<qint64>, QVariantList>& entry = listRowsForWrite(cls, prop, owner);
    std::vector<qint64>& pos = entry.first;
    const qsizetype n = qsizetype(pos.size());
    index = qBound<qsizetype>(0, index, n);
    std::vector<qint64> newPos(static_cast<size_t>(k));
    // If this gets set, newPos keeps its zeros for now and the loop below gives every entry its
    // number.
    bool renumber = false;
    if (n == 0) {
        for (qsizetype i = 0; i < k; ++i)
            newPos[size_t(i)] = i * kGap;
    } else if (index == n) {
        for (qsizetype i = 0; i < k; ++i)
            newPos[size_t(i)] = pos[size_t(n - 1)] + (i + 1) * kGap;
    } else if (index == 0 && pos[0] > std::numeric_limits<qint64>::min() / 2) {
        for (qsizetype i = 0; i < k; ++i)
            newPos[size_t(i)] = pos[0] - (k - i) * kGap;
    } else {
        const qint64 prev = index > 0 ? pos[size_t(index - 1)] : pos[0] - (k + 1) * kGap;
        const qint64 gap = pos[size_t(index)] - prev;
        // A gap above k leaves at least one free position per element. With prev 100, next 110 and
        // k 3, step is 2 and the entries get 102, 104 and 106; with next 103 there is no room and
        // the list is renumbered.
        if (gap > k) {
            const qint64 step = gap / (k + 1);
            for (qsizetype i = 0; i < k; ++i)
                newPos[size_t(i)] = prev + (i + 1) * step;
        } else {
            renumber = true;
        }
    }
    // Merge into the cached order.
    entry.first.insert(entry.first.begin() + index, newPos.begin(), newPos.end());
    for (qsizetype i = 0; i < k; ++i)
        entry.second.insert(index + i, elements[size_t(i)]);
    if (renumber) {
        auto del = conn->prepare(pi.listDeleteOwnerSql);
        del.bindInt(1, owner);
        if (del.step() != SQLITE_DONE) {
            fail(StoreError::Kind::Write, conn->lastError());
            // The cached list already contains the new entries; after a failure it must be
            // dropped, so that the next read takes the database's state. entry and pos are not to
            // be used after this.
            listCache.remove(key);
            return false;
        }
        for (qsizetype i = 0; i < qsizetype(entry.first.size()); ++i)
            entry.first[size_t(i)] = i * kGap;
    }
    const qsizetype from = renumber ? 0 : index;
    const qsizetype to = renumber ? qsizetype(entry.first.size()) : index + k;
    if (!writeEntries(entry.first, entry.second, from, to)) {
        listCache.remove(key);
        return false;
    }
    // New positions for old entries cannot be told as inserts, so the log gets a reset.
    if (renumber || !objects) {
        log.listReset(cls, prop, owner);
    } else {
        for (qsizetype i = from; i < to; ++i)
            log.listInserted(cls, prop, owner, entry.first[size_t(i)], entry.second[i].toLongLong());
    }
    return done();
}

// Finds the entry's position from its index, since the delete statement takes the owner and a
// position. An index outside the list returns false without reporting an error.
bool RealmPrivate::listRemove(int cls, int prop, qint64 owner, qsizetype index) {
    const PropInfo& pi = this->cls(cls).props[prop];
    const auto entry = listEntryAt(cls, prop, owner, index);
    if (!entry)
        return false;
    auto st = conn->prepare(pi.listDeleteAtSql);
    st.bindInt(1, owner);
    st.bindInt(2, entry->first);
    if (st.step() != SQLITE_DONE) {
        fail(StoreError::Kind::Write, conn->lastError());
        return false;
    }
    if (pi.type == PropertyType::List)
        log.listRemoved(cls, prop, owner, entry->first, entry->second.toLongLong());
    else
        log.listReset(cls, prop, owner);
    // listEntryAt may or may not have loaded the list. If it is cached, its order is the same, so
    // the same index goes from both parts.
    const auto cached = listCache.find(qMakePair(listKey(cls, prop), owner));
    if (cached != listCache.end()) {
        cached->first.erase(cached->first.begin() + index);
        cached->second.removeAt(index);
    }
    bumpVersion();
    return true;
}

bool RealmPrivate::listClear(int cls, int prop, qint64 owner) {
    const PropInfo& pi = this->cls(cls).props[prop];
    auto st = conn->prepare(pi.listDeleteOwnerSql);
    st.bindInt(1, owner);
    if (st.step() != SQLITE_DONE) {
        fail(StoreError::Kind::Write, conn->lastError());
        return false;
    }
    if (sqlite3_changes(conn->db()) > 0)
        log.listReset(cls, prop, owner);
    // The list is known to be empty now, so the next read needs no query.
    listCache.insert(qMakePair(listKey(cls, prop), owner), {});
    bumpVersion();
    return true;
}

// Removes the references first, then the row: links to it are set to NULL, its entries in other
// lists are deleted and its own lists emptied. The owners touched on the way are logged and
// uncached.
void RealmPrivate::removeRow(int cls, qint64 rowId) {
    const ClassInfo& ci = this->cls(cls);
    // A row that is already gone is passed over, so the same row may be asked for twice.
    if (!row(cls, rowId))
        return;
    for (const auto& [ocls, oprop] : ci.inboundLinks) {
        const PropInfo& pi = this->cls(ocls).props[oprop];
        // Collected before the update: once the links are NULL they no longer lead to the holders,
        // which the log and the cache still need.
        std::vector<qint64> holders;
        {
            auto st = conn->prepare(pi.selectHoldersSql);
            st.bindInt(1, rowId);
            while (st.step() == SQLITE_ROW)
                holders.push_back(st.columnInt(0));
        }
        if (holders.empty())
            continue;
        auto st = conn->prepare(pi.nullHoldersSql);
        st.bindInt(1, rowId);
        if (st.step() != SQLITE_DONE)
            fail(StoreError::Kind::Write, conn->lastError());
        for (qint64 h : holders) {
            log.modified(ocls, h, oprop);
            dropRow(ocls, h);
        }
    }
    for (const auto& [ocls, oprop] : ci.inboundLists) {
        const PropInfo& pi = this->cls(ocls).props[oprop];
        std::vector<std::pair<qint64, qint64>> entries; // (owner, pos)
        {
            auto st = conn->prepare(pi.listEntriesOfTargetSql);
            st.bindInt(1, rowId);
            while (st.step() == SQLITE_ROW)
                entries.emplace_back(st.columnInt(0), st.columnInt(1));
        }
        if (entries.empty())
            continue;
        auto st = conn->prepare(pi.listDeleteTargetSql);
        st.bindInt(1, rowId);
        if (st.step() != SQLITE_DONE)
            fail(StoreError::Kind::Write, conn->lastError());
        for (const auto& [o, pos] : entries) {
            log.listRemoved(ocls, oprop, o, pos, rowId);
            listCache.remove(qMakePair(listKey(ocls, oprop), o));
        }
    }
    for (int prop : ci.ownLists) {
        const PropInfo& pi = ci.props[prop];
        auto st = conn->prepare(pi.listDeleteOwnerSql);
        st.bindInt(1, rowId);
        if (st.step() != SQLITE_DONE)
            fail(StoreError::Kind::Write, conn->lastError());
        if (sqlite3_changes(conn->db()) > 0) {
            log.lists.insert(qMakePair(listKey(cls, prop), rowId));
            log.listOps[qMakePair(listKey(cls, prop), rowId)].reset = true;
        }
        listCache.remove(qMakePair(listKey(cls, prop), rowId));
    }
    auto st = conn->prepare(ci.deleteSql);
    st.bindInt(1, rowId);
    if (st.step() != SQLITE_DONE)
        fail(StoreError::Kind::Write, conn->lastError());
    log.deleted(cls, rowId);
    dropRow(cls, rowId);
    bumpVersion();
}

// Gathers the object and what it owns, depth first, through owned links and lists, without
// deleting anything: following a link needs the row still there. seen ends cycles and keeps shared
// objects from being listed twice. skip names properties that are not followed, in any class on
// the way.
void RealmPrivate::collectCascade(int cls, qint64 rowId, const QStringList& skip, QSet<QPair<int, qint64>>& seen,
                                  std::vector<std::pair<int, qint64>>& order) {
    if (seen.contains(qMakePair(cls, rowId)))
        return;
    seen.insert(qMakePair(cls, rowId));
    order.emplace_back(cls, rowId);
    const ClassInfo& ci = this->cls(cls);
    for (int i = 0; i < int(ci.props.size()); ++i) {
        const Property& p = ci.schema->property(i);
        if (p.ownership != Ownership::Owned || skip.contains(p.name))
            continue;
        if (p.type == PropertyType::Link) {
            const QVariant t = readValue(cls, rowId, i);
            if (t.isValid() && !t.isNull())
                collectCascade(ci.props[i].target, t.toLongLong(), skip, seen, order);
        } else if (p.type == PropertyType::List) {
            // A copy, because the recursion calls listRows again, which can clear the cache that
            // the reference points into.
            const QVariantList targets = listRows(cls, i, rowId).second;
            for (const QVariant& t : targets)
                collectCascade(ci.props[i].target, t.toLongLong(), skip, seen, order);
        }
    }
}

// --- Realm's write calls

Object Realm::add(const Object& object, UpdatePolicy policy) {
    if (object.isNull() || !d->requireWrite("add"))
        return Object();
    const qint64 row = d->addGraph(object.data_(), policy);
    return row < 0 ? Object() : object;
}

Object Realm::create(const QString& className, const QVariantMap& values, UpdatePolicy policy) {
    if (!d->requireWrite("create"))
        return Object();
    const int cls = d->schema().indexOf(className);
    if (cls < 0) {
        d->fail(StoreError::Kind::Schema, className + QLatin1String(" is not a class of the store"));
        return Object();
    }
    const ClassInfo& ci = d->cls(cls);
    const int pk = ci.schema->primaryKeyIndex();
    // An existing object gets only the properties named in values; the others keep what they hold.
    // This differs from add, which goes through updateExisting and overwrites the rest too.
    if (pk >= 0 && policy != UpdatePolicy::Error) {
        const qint64 existing = d->lookupPrimaryKey(cls, values.value(ci.schema->primaryKey()));
        if (existing >= 0) {
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                const int prop = ci.schema->indexOf(it.key());
                if (prop < 0 || !ci.schema->property(prop).isScalar()) {
                    d->fail(StoreError::Kind::Schema,
                            QStringLiteral("%1 has no plain property %2").arg(className, it.key()));
                    continue;
                }
                bool ok = false;
                const QVariant stored = toStorage(ci.props[prop].type, it.value(), ci.props[prop].optional, &ok);
                if (ok)
                    d->writeStored(cls, existing, prop, stored, policy == UpdatePolicy::Modified);
            }
            return Object(ObjectData::managed(d->self(), cls, existing, ci.schema));
        }
    }
    // Either no row has this key or the policy is Error. An unmanaged object is filled and goes
    // through add, where addObject refuses a key that exists already.
    Object object(ci.schema);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!object.setValue(it.key(), it.value()))
            d->fail(StoreError::Kind::Schema,
                    QStringLiteral("%1 has no plain property %2 of that kind").arg(className, it.key()));
    }
    return add(object, policy);
}

void Realm::remove(const Object& object) {
    if (object.isNull() || !d->requireWrite("remove"))
        return;
    const auto& data = object.data_();
    if (!data->managed() || data->realm.get() != this) {
        d->fail(StoreError::Kind::Write, QStringLiteral("an object that is not in this store handle was deleted"));
        return;
    }
    d->removeRow(data->cls, data->row);
}

void Realm::remove(const Results& results) {
    if (results.isNull() || !d->requireWrite("remove"))
        return;
    // The ids are taken before the first delete, since deleting changes what the query matches.
    const std::vector<qint64> ids = results.rowIds();
    const int cls = results.state_()->query.cls;
    for (qint64 id : ids)
        d->removeRow(cls, id);
}

void Realm::remove(const std::vector<Object>& objects) {
    for (const Object& o : objects)
        remove(o);
}

void Realm::removeCascading(const Object& object, const QStringList& skip) {
    if (object.isNull() || !d->requireWrite("removeCascading"))
        return;
    const auto& data = object.data_();
    if (!data->managed() || data->realm.get() != this) {
        d->fail(StoreError::Kind::Write, QStringLiteral("an object that is not in this store handle was deleted"));
        return;
    }
    QSet<QPair<int, qint64>> seen;
    std::vector<std::pair<int, qint64>> order;
    // Collecting comes first and deleting after, because removeRow clears the links and lists that
    // the walk follows.
    d->collectCascade(data->cls, data->row, skip, seen, order);
    for (const auto& [cls, row] : order)
        d->removeRow(cls, row);
}

void Realm::removeCascading(const Results& results, const QStringList& skip) {
    if (results.isNull() || !d->requireWrite("removeCascading"))
        return;
    const std::vector<qint64> ids = results.rowIds();
    const int cls = results.state_()->query.cls;
    // Shared by all results, so an object owned by two of them is collected once.
    QSet<QPair<int, qint64>> seen;
    std::vector<std::pair<int, qint64>> order;
    for (qint64 id : ids)
        d->collectCascade(cls, id, skip, seen, order);
    for (const auto& [c, row] : order)
        d->removeRow(c, row);
}

} // namespace nuvra::store
