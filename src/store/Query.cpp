#include "platform/ThreadNiceness.h"
#include "platform/ThreadPools.h"
#include "store/Predicate.h"
#include "store/RealmPrivate.h"
#include "store/ResultTracker.h"
#include "store/StringFunctions.h"
#include "store/TrackerBuilds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>

#include <string>
#include <string_view>
#include <unordered_set>

namespace nuvra::store {

namespace {

using Op = PredicateNode::Op;

// The distinct key of a result row: its key columns (1...n) packed with their types.
void readKey(sqlite3_stmt* s, int columns, std::string* key) {
    key->clear();
    for (int c = 1; c <= columns; ++c) {
        const int type = sqlite3_column_type(s, c);
        *key += char(type);
        if (type == SQLITE_INTEGER) {
            const qint64 v = sqlite3_column_int64(s, c);
            key->append(reinterpret_cast<const char*>(&v), sizeof v);
        } else if (type == SQLITE_FLOAT) {
            const double v = sqlite3_column_double(s, c);
            key->append(reinterpret_cast<const char*>(&v), sizeof v);
        } else if (type != SQLITE_NULL) {
            const char* p = static_cast<const char*>(sqlite3_column_blob(s, c));
            const int n = sqlite3_column_bytes(s, c);
            key->append(reinterpret_cast<const char*>(&n), sizeof n);
            key->append(p, size_t(n));
        }
    }
}

// The keys seen so far, for keys that live elsewhere with their hash: an open-addressing table of
// (hash, key) with exact comparison on equal hashes.
class HashedDistinctFilter {
public:
    explicit HashedDistinctFilter(size_t expected) {
        size_t n = 16;
        while (n < expected * 2)
            n <<= 1;
        slots_.assign(n, nullptr);
        mask_ = n - 1;
    }
    bool firstTime(const DistinctKey* key) {
        if (count_ * 2 >= slots_.size())
            grow();
        return insert(key);
    }

private:
    bool insert(const DistinctKey* key) {
        for (size_t i = key->hash & mask_;; i = (i + 1) & mask_) {
            const DistinctKey* slot = slots_[i];
            if (!slot) {
                slots_[i] = key;
                ++count_;
                return true;
            }
            if (slot->hash == key->hash && slot->bytes == key->bytes)
                return false;
        }
    }
    void grow() {
        std::vector<const DistinctKey*> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, nullptr);
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (const DistinctKey* k : old)
            if (k)
                insert(k);
    }
    std::vector<const DistinctKey*> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

size_t keyHash(const std::string& bytes) {
    return std::hash<std::string_view>()(std::string_view(bytes));
}

// Remembers the keys seen so far; views point into one growing buffer.
class DistinctFilter {
public:
    bool firstTime(const std::string& key) {
        if (seen_.contains(std::string_view(key)))
            return false;
        const char* oldData = arena_.data();
        arena_ += key;
        spans_.emplace_back(arena_.size() - key.size(), key.size());
        if (arena_.data() != oldData) {
            seen_.clear();
            seen_.reserve(spans_.size() * 2);
            for (const auto& [off, len] : spans_)
                seen_.insert(std::string_view(arena_.data() + off, len));
        } else {
            seen_.insert(std::string_view(arena_.data() + spans_.back().first, spans_.back().second));
        }
        return true;
    }

private:
    std::string arena_;
    std::vector<std::pair<size_t, size_t>> spans_;
    std::unordered_set<std::string_view> seen_;
};

struct Scope {
    QByteArray alias;
    int cls = -1;
    QByteArray joins;
    QHash<QByteArray, QByteArray> joinAliases;
};

class Compiler {
public:
    Compiler(RealmPrivate* r, CompiledQuery& out) : r_(r), out_(out) {}

    QByteArray newAlias(char prefix) { return prefix + QByteArray::number(++aliasCount_); }

    // Follows one to-one link from `alias` (of class `cls`) and returns the joined alias.
    QByteArray join(Scope& scope, const QByteArray& alias, int cls, int prop) {
        const QByteArray key = alias + '.' + QByteArray::number(prop);
        auto it = scope.joinAliases.constFind(key);
        if (it != scope.joinAliases.constEnd())
            return it.value();
        const PropInfo& pi = r_->cls(cls).props[prop];
        const QByteArray a = newAlias('j');
        scope.joins +=
            " LEFT JOIN " + r_->cls(pi.target).table + ' ' + a + " ON " + a + "._id=" + alias + '.' + pi.column;
        scope.joinAliases.insert(key, a);
        out_.columns.insert(qMakePair(cls, prop));
        return a;
    }

    void error(const QString& message) {
        if (out_.error.isEmpty())
            out_.error = message;
    }

    // A key path of to-one links ending at a plain or link property; for sorting and distinct.
    QByteArray scalarPath(Scope& scope, const QString& keyPath, PropertyType* type = nullptr) {
        const QStringList segments = keyPath.split(QLatin1Char('.'));
        QByteArray alias = scope.alias;
        int cls = scope.cls;
        for (int i = 0; i < segments.size(); ++i) {
            const int prop = r_->cls(cls).schema->indexOf(segments[i]);
            if (prop < 0) {
                error(QStringLiteral("%1 has no property %2").arg(r_->cls(cls).name, segments[i]));
                return "NULL";
            }
            const PropInfo& pi = r_->cls(cls).props[prop];
            if (i + 1 < segments.size()) {
                if (pi.type != PropertyType::Link) {
                    error(QStringLiteral("%1 is not a to-one link").arg(segments[i]));
                    return "NULL";
                }
                alias = join(scope, alias, cls, prop);
                cls = pi.target;
                continue;
            }
            if (pi.rowColumn < 0) {
                error(QStringLiteral("%1 cannot be sorted or compared as one value").arg(segments[i]));
                return "NULL";
            }
            out_.columns.insert(qMakePair(cls, prop));
            if (type)
                *type = pi.type;
            return alias + '.' + pi.column;
        }
        return "NULL";
    }

    QByteArray node(const PredicateNode& n, Scope& scope) {
        switch (n.kind) {
        case PredicateNode::Kind::True: return "1";
        case PredicateNode::Kind::False: return "0";
        case PredicateNode::Kind::Not: return "NOT (" + node(*n.children[0], scope) + ")";
        case PredicateNode::Kind::And:
        case PredicateNode::Kind::Or: {
            // One after the other: the placeholders must be bound in the order they appear.
            const QByteArray left = node(*n.children[0], scope);
            const QByteArray right = node(*n.children[1], scope);
            return "(" + left + (n.kind == PredicateNode::Kind::And ? " AND " : " OR ") + right + ")";
        }
        case PredicateNode::Kind::Compare: return compare(n, 0, scope.alias, scope.cls, scope);
        }
        return "0";
    }

    QByteArray compare(const PredicateNode& n, int from, QByteArray alias, int cls, Scope& scope) {
        for (int i = from; i < n.keyPath.size(); ++i) {
            const QString& segment = n.keyPath[i];
            const int prop = r_->cls(cls).schema->indexOf(segment);
            if (prop < 0) {
                error(QStringLiteral("%1 has no property %2").arg(r_->cls(cls).name, segment));
                return "0";
            }
            const PropInfo& pi = r_->cls(cls).props[prop];
            const bool last = i + 1 == n.keyPath.size();
            switch (pi.type) {
            case PropertyType::Link:
                if (last) {
                    out_.columns.insert(qMakePair(cls, prop));
                    return objectCompare(n, alias + '.' + pi.column, pi.target);
                }
                alias = join(scope, alias, cls, prop);
                cls = pi.target;
                continue;
            case PropertyType::List: {
                out_.listProps.insert(listKey(cls, prop));
                const QByteArray l = newAlias('l');
                if (last) {
                    // The elements themselves: "ANY list IN %@", "list == %@".
                    QByteArray cond = objectCompare(n, l + ".target", pi.target);
                    return "EXISTS(SELECT 1 FROM " + pi.listTable + ' ' + l + " WHERE " + l + ".owner=" + alias +
                           "._id AND " + cond + ")";
                }
                Scope inner;
                inner.alias = newAlias('t');
                inner.cls = pi.target;
                const QByteArray cond = compare(n, i + 1, inner.alias, inner.cls, inner);
                return "EXISTS(SELECT 1 FROM " + pi.listTable + ' ' + l + " JOIN " + r_->cls(pi.target).table + ' ' +
                       inner.alias + " ON " + inner.alias + "._id=" + l + ".target" + inner.joins + " WHERE " + l +
                       ".owner=" + alias + "._id AND " + cond + ")";
            }
            case PropertyType::ValueList: {
                if (!last) {
                    error(QStringLiteral("%1 is a list of plain values").arg(segment));
                    return "0";
                }
                out_.listProps.insert(listKey(cls, prop));
                const QByteArray l = newAlias('l');
                const QByteArray cond =
                    valueCompare(n, l + ".value", r_->cls(cls).schema->property(prop).elementType, true);
                return "EXISTS(SELECT 1 FROM " + pi.listTable + ' ' + l + " WHERE " + l + ".owner=" + alias +
                       "._id AND " + cond + ")";
            }
            case PropertyType::LinkingObjects: {
                const int origin = pi.target;
                const PropInfo& op = r_->cls(origin).props[pi.originProp];
                Scope inner;
                inner.alias = newAlias('t');
                inner.cls = origin;
                const QByteArray cond = last ? objectCompare(n, inner.alias + "._id", origin)
                                             : compare(n, i + 1, inner.alias, inner.cls, inner);
                out_.classes.insert(origin);
                if (op.type == PropertyType::Link) {
                    out_.columns.insert(qMakePair(origin, pi.originProp));
                    return "EXISTS(SELECT 1 FROM " + r_->cls(origin).table + ' ' + inner.alias + inner.joins +
                           " WHERE " + inner.alias + '.' + op.column + "=" + alias + "._id AND " + cond + ")";
                }
                out_.listProps.insert(listKey(origin, pi.originProp));
                const QByteArray l = newAlias('l');
                return "EXISTS(SELECT 1 FROM " + op.listTable + ' ' + l + " JOIN " + r_->cls(origin).table + ' ' +
                       inner.alias + " ON " + inner.alias + "._id=" + l + ".owner" + inner.joins + " WHERE " + l +
                       ".target=" + alias + "._id AND " + cond + ")";
            }
            default:
                if (!last) {
                    error(QStringLiteral("%1 is not a link").arg(segment));
                    return "0";
                }
                out_.columns.insert(qMakePair(cls, prop));
                return valueCompare(n, alias + '.' + pi.column, pi.type, pi.optional);
            }
        }
        return "0";
    }

    qint64 rowOf(const Object& o, int targetCls) {
        if (o.isNull() || !o.data_()->managed() || o.data_()->realm.get() != r_->q || o.data_()->cls != targetCls)
            return -1;
        return o.data_()->row;
    }

    QByteArray objectCompare(const PredicateNode& n, const QByteArray& expr, int targetCls) {
        const Arg& v = *n.value;
        if (n.op == Op::In) {
            QJsonArray rows;
            if (v.kind() == Arg::Kind::Objects) {
                for (const Object& o : v.objects())
                    rows.append(qint64(rowOf(o, targetCls)));
            } else if (v.kind() == Arg::Kind::Results) {
                const Results& res = v.results();
                if (!res.isNull() && res.state_()->realm.get() == r_->q && res.state_()->query.cls == targetCls)
                    for (qint64 id : res.rowIds())
                        rows.append(qint64(id));
            } else {
                error(QStringLiteral("IN over objects needs objects or a result"));
                return "0";
            }
            out_.binds.append(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
            return expr + " IN (SELECT value FROM json_each(?))";
        }
        if (n.nil) {
            if (n.op == Op::Equal)
                return expr + " IS NULL";
            if (n.op == Op::NotEqual)
                return expr + " IS NOT NULL";
        }
        if (v.kind() == Arg::Kind::Object && (n.op == Op::Equal || n.op == Op::NotEqual)) {
            out_.binds.append(qlonglong(rowOf(v.object(), targetCls)));
            return expr + (n.op == Op::Equal ? " IS ?" : " IS NOT ?");
        }
        error(QStringLiteral("links compare only with ==, != or IN, against objects or nil"));
        return "0";
    }

    QByteArray valueCompare(const PredicateNode& n, const QByteArray& expr, PropertyType type, bool optional) {
        const Arg& v = *n.value;
        if (n.nil) {
            if (n.op == Op::Equal)
                return expr + " IS NULL";
            if (n.op == Op::NotEqual)
                return expr + " IS NOT NULL";
            return "0";
        }
        if (v.kind() != Arg::Kind::Value) {
            error(QStringLiteral("a plain property compared with objects"));
            return "0";
        }
        if (n.op == Op::In) {
            if (n.flags) {
                error(QStringLiteral("IN takes no [c] or [d]"));
                return "0";
            }
            QJsonArray values;
            for (const QVariant& element : v.value().toList()) {
                bool ok = false;
                const QVariant stored = toStorage(type, element, true, &ok);
                if (!ok)
                    continue;
                values.append(QJsonValue::fromVariant(stored));
            }
            out_.binds.append(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
            return expr + " IN (SELECT value FROM json_each(?))";
        }
        bool ok = false;
        const QVariant stored = toStorage(type, v.value(), true, &ok);
        if (!ok) {
            error(QStringLiteral("a value of the wrong kind in a comparison"));
            return "0";
        }
        const bool text = type == PropertyType::Text;
        if (text && (n.flags || (n.op != Op::Equal && n.op != Op::NotEqual && n.op != Op::Less &&
                                 n.op != Op::LessEqual && n.op != Op::Greater && n.op != Op::GreaterEqual))) {
            StringOp sop = StringOp::Equal;
            switch (n.op) {
            case Op::Equal: sop = StringOp::Equal; break;
            case Op::NotEqual: sop = StringOp::NotEqual; break;
            case Op::BeginsWith: sop = StringOp::BeginsWith; break;
            case Op::EndsWith: sop = StringOp::EndsWith; break;
            case Op::Contains: sop = StringOp::Contains; break;
            case Op::Like: sop = StringOp::Like; break;
            default: error(QStringLiteral("[c] and [d] apply to equality and text operators only")); return "0";
            }
            out_.binds.append(stored);
            return "nv_str(" + expr + ", ?, " + QByteArray::number(int(sop)) + ", " + QByteArray::number(n.flags) + ")";
        }
        if (!text && (n.op == Op::BeginsWith || n.op == Op::EndsWith || n.op == Op::Contains || n.op == Op::Like)) {
            error(QStringLiteral("text operators apply to text properties only"));
            return "0";
        }
        Q_UNUSED(optional);
        out_.binds.append(stored);
        switch (n.op) {
        case Op::Equal: return expr + " IS ?";
        case Op::NotEqual: return expr + " IS NOT ?";
        case Op::Less: return expr + " < ?";
        case Op::LessEqual: return expr + " <= ?";
        case Op::Greater: return expr + " > ?";
        case Op::GreaterEqual: return expr + " >= ?";
        default: return "0";
        }
    }

private:
    RealmPrivate* r_;
    CompiledQuery& out_;
    int aliasCount_ = 0;
};

} // namespace

CompiledQuery RealmPrivate::compile(const Query& query) {
    CompiledQuery out;
    if (query.cls < 0) {
        out.error = QStringLiteral("no such class");
        return out;
    }
    Compiler compiler(this, out);
    Scope scope;
    scope.alias = "t";
    scope.cls = query.cls;
    const ClassInfo& ci = cls(query.cls);

    QByteArray where;
    QVariantList sourceBinds;
    QByteArray from;
    QByteArray natural = "t._id";
    const bool needsRows = !query.predicates.empty() || !query.sort.isEmpty() || !query.distinct.isEmpty();
    QByteArray select = "t._id";
    switch (query.source) {
    case Query::Source::Table:
        from = " FROM " + ci.table + " t";
        out.classes.insert(query.cls);
        break;
    case Query::Source::List: {
        const PropInfo& pi = cls(query.ownerCls).props[query.ownerProp];
        if (needsRows) {
            from = " FROM " + pi.listTable + " l JOIN " + ci.table + " t ON t._id=l.target";
        } else {
            from = " FROM " + pi.listTable + " l";
            select = "l.target";
        }
        where = "l.owner=?";
        sourceBinds << qlonglong(query.ownerRow);
        natural = "l.pos";
        break;
    }
    case Query::Source::LinkingLink: {
        const PropInfo& pi = ci.props[query.ownerProp];
        from = " FROM " + ci.table + " t";
        where = "t." + pi.column + "=?";
        sourceBinds << qlonglong(query.ownerRow);
        out.classes.insert(query.cls);
        out.columns.insert(qMakePair(query.cls, query.ownerProp));
        break;
    }
    case Query::Source::LinkingList: {
        const PropInfo& pi = ci.props[query.ownerProp];
        from = " FROM " + ci.table + " t";
        where = "EXISTS(SELECT 1 FROM " + pi.listTable + " s WHERE s.owner=t._id AND s.target=?)";
        sourceBinds << qlonglong(query.ownerRow);
        out.classes.insert(query.cls);
        out.listProps.insert(listKey(query.cls, query.ownerProp));
        break;
    }
    }
    out.binds = sourceBinds;
    for (const auto& p : query.predicates) {
        const QByteArray cond = compiler.node(*p, scope);
        where = where.isEmpty() ? cond : where + " AND " + cond;
        out.condition = out.condition.isEmpty() ? cond : out.condition + " AND " + cond;
    }
    if (out.condition.isEmpty())
        out.condition = "1";
    out.conditionBinds = out.binds.mid(sourceBinds.size());
    QByteArray order;
    for (const SortDescriptor& s : query.sort) {
        const QByteArray expr = compiler.scalarPath(scope, s.keyPath);
        order += expr + (s.ascending ? " ASC, " : " DESC, ");
        out.sortExpressions << expr;
    }
    order += natural;
    for (const QString& k : query.distinct) {
        const QByteArray expr = compiler.scalarPath(scope, k);
        select += ", " + expr;
        out.keyExpressions << expr;
        ++out.distinctColumns;
    }
    out.rowSource = " FROM " + ci.table + " t" + scope.joins;
    out.joins = scope.joins;
    const QByteArray filter = where.isEmpty() ? QByteArray() : " WHERE " + where;
    out.sql = "SELECT " + select + from + scope.joins + filter + " ORDER BY " + order;
    if (select.startsWith("t.") && !ci.withLinksColumns.isEmpty())
        out.prefixSql = "SELECT " + select + ", " + ci.withLinksColumns + from + scope.joins + ci.withLinksJoins +
                        filter + " ORDER BY " + order + " LIMIT ?";
    if (query.source == Query::Source::List && query.predicates.empty() && query.sort.isEmpty() &&
        !query.distinct.isEmpty()) {
        const PropInfo& pi = cls(query.ownerCls).props[query.ownerProp];
        out.listDistinct = true;
        out.listSql = "SELECT target FROM " + pi.listTable + " WHERE owner=? ORDER BY pos";
        out.keySql = "SELECT " + select + " FROM " + ci.table + " t" + scope.joins +
                     " WHERE t._id IN (SELECT value FROM json_each(?))";
    }
    return out;
}

QByteArray cacheKeyOf(const CompiledQuery& compiled) {
    QByteArray key = compiled.sql;
    for (const QVariant& b : compiled.binds) {
        key += '\x1f';
        key += QByteArray::number(b.typeId()) + ':' + b.toString().toUtf8();
    }
    return key;
}

bool RealmPrivate::evaluate(ResultsState& state) {
    state.ids.clear();
    state.version = version;
    state.complete = true;
    if (!state.error.isEmpty())
        return false;
    const CompiledQuery compiled = compile(state.query);
    if (!compiled.error.isEmpty()) {
        state.error = compiled.error;
        qCWarning(lcObjectStore).noquote() << "query error:" << compiled.error;
        return false;
    }
    ensureRead();
    qCDebug(lcObjectStore) << "query" << compiled.sql << compiled.binds;
    // The same query on the same snapshot, evaluated by any handle of the file, is reused.
    QByteArray cacheKey;
    const quint64 generation = inWrite ? 0 : snapshotGeneration;
    if (generation) {
        cacheKey = cacheKeyOf(compiled);
        if (core->cachedIds(cacheKey, generation, &state.ids))
            return true;
    }
    // A plain list made distinct whose keys did not change since an earlier evaluation: read the
    // list (cheap) and the keys of its new members only.
    if (generation && compiled.listDistinct) {
        if (SharedKeys known = core->reusableKeys(cacheKey, generation)) {
            if (SharedKeys keys = evaluateListIncrementally(state, compiled, known)) {
                core->cacheIds(cacheKey, generation, state.ids, state.query, compiled, std::move(keys));
                return true;
            }
            state.ids.clear();
        }
    }
    KeyMap keys;
    QString message;
    auto st = conn->prepare(compiled.sql, &message);
    if (!st.isValid()) {
        state.error = message;
        qCWarning(lcObjectStore).noquote() << "query error:" << message;
        return false;
    }
    for (int i = 0; i < compiled.binds.size(); ++i)
        st.bind(i + 1, compiled.binds[i]);
    sqlite3_stmt* s = st.get();
    int rc = SQLITE_DONE;
    if (compiled.distinctColumns == 0) {
        while ((rc = st.step()) == SQLITE_ROW)
            state.ids.push_back(sqlite3_column_int64(s, 0));
    } else if (compiled.listDistinct) {
        // Keep every member's key, so a later evaluation reads only new members.
        std::vector<std::pair<qint64, const DistinctKey*>> order;
        std::string key;
        while ((rc = st.step()) == SQLITE_ROW) {
            readKey(s, compiled.distinctColumns, &key);
            const qint64 row = sqlite3_column_int64(s, 0);
            auto [it, inserted] = keys.try_emplace(row);
            if (inserted) {
                it->second.bytes = key;
                it->second.hash = keyHash(key);
            }
            order.emplace_back(row, &it->second);
        }
        HashedDistinctFilter filter(order.size());
        for (const auto& [row, k] : order)
            if (filter.firstTime(k))
                state.ids.push_back(row);
    } else {
        DistinctFilter filter;
        std::string key;
        while ((rc = st.step()) == SQLITE_ROW) {
            readKey(s, compiled.distinctColumns, &key);
            if (filter.firstTime(key))
                state.ids.push_back(sqlite3_column_int64(s, 0));
        }
    }
    if (rc != SQLITE_DONE) {
        // The rows read so far are not the result: a file that cannot be read gives an error, never
        // a shorter or empty result, and nothing is kept for others to reuse.
        state.ids.clear();
        state.error = QStringLiteral("the store could not be read: ") + conn->lastError();
        qCWarning(lcObjectStore).noquote() << "query failed:" << state.error;
        return false;
    }
    if (generation)
        core->cacheIds(cacheKey, generation, state.ids, state.query, compiled,
                       compiled.listDistinct ? std::make_shared<const KeyMap>(std::move(keys)) : nullptr);
    return true;
}

QReadWriteLock& trackerBuildsGate() {
    static QReadWriteLock gate;
    return gate;
}

namespace {

// Threads of their own: the global pool may be busy with requests and pictures. At exit their
// destructors wait for a build under way. The builds nobody waits for (their observation shows its
// first rows meanwhile) run on threads of lower priority, which take what the awaited ones leave of
// a busy core; a thread's priority, once lowered, stays so.
QThreadPool& trackerBuilders(bool awaited) {
    static QThreadPool awaitedBuilds;
    static QThreadPool otherBuilds;
    static const bool kConfigured = [] {
        awaitedBuilds.setMaxThreadCount(2);
        otherBuilds.setMaxThreadCount(2);
        return true;
    }();
    Q_UNUSED(kConfigured);
    return awaited ? awaitedBuilds : otherBuilds;
}

} // namespace

QByteArray RealmPrivate::buildTrackerElsewhere(const ResultsState& state, bool awaited) {
    if (!state.error.isEmpty() || !ResultTracker::followsSource(state.query))
        return {};
    // Compiled here: the predicates may hold this handle's objects and results. The worker gets the
    // query's shape without them.
    CompiledQuery compiled = compile(state.query);
    if (!compiled.error.isEmpty())
        return {};
    const QByteArray key = cacheKeyOf(compiled);
    if (!core->claimTrackerBuild(key))
        return {};
    Query shape = state.query;
    shape.predicates.clear();
    auto build = [core = core, shape = std::move(shape), compiled = std::move(compiled), key, awaited] {
        if (!core->startTrackerBuild(key))
            return;
        if (!awaited)
            platform::lowerThisThread(10);
        { QReadLocker passed(&trackerBuildsGate()); }
        const RealmRef realm = Realm::open(core->config);
        if (!realm) {
            core->parkTracker(key, 0, nullptr); // the delivery reads the result itself
            return;
        }
        RealmPrivate* r = realm->d_();
        r->endRead(); // a new snapshot, whose commits are known
        std::shared_ptr<ResultTracker> tracker = ResultTracker::build(r, shape, compiled);
        const quint64 generation = tracker ? r->snapshotGeneration : 0;
        r->endRead();
        core->parkTracker(key, generation, std::move(tracker));
    };
    if (awaited) {
        trackerBuilders(true).start(std::move(build));
        return key;
    }
    // Held with the other deferrable work (the launch's, until its window's first frame): a
    // delivery that needs the result before the build has started builds its own.
    platform::startDeferrableWork(
        [build = std::move(build)]() mutable { trackerBuilders(false).start(std::move(build)); });
    return key;
}

void RealmPrivate::ensurePrefix(ResultsState& state, qsizetype needed) {
    if (state.version == version && (state.complete || qsizetype(state.ids.size()) >= needed))
        return;
    if (!state.error.isEmpty() || inWrite) {
        evaluate(state);
        return;
    }
    const CompiledQuery compiled = compile(state.query);
    if (!compiled.error.isEmpty()) {
        evaluate(state);
        return;
    }
    ensureRead();
    // An evaluation of the whole result that is still valid costs nothing.
    if (const quint64 generation = snapshotGeneration) {
        RowIds ids;
        if (core->cachedIds(cacheKeyOf(compiled), generation, &ids)) {
            state.ids = std::move(ids);
            state.version = version;
            state.complete = true;
            return;
        }
    }
    // The first rows only: a screen opening on a long timeline reads what it shows. Rows are read
    // in growing batches until enough distinct ones are found. The first batch of a reader starting
    // at the top is about a screen, read with the rows themselves and the rows they own (a status's
    // author): one statement instead of two more for each row shown.
    bool withRows = !compiled.prefixSql.isEmpty() && needed <= kRowsReadWithFirstResults;
    qsizetype limit = withRows ? kRowsReadWithFirstResults : std::max<qsizetype>(64, needed * 2);
    for (;;) {
        auto st = conn->prepare(withRows ? compiled.prefixSql : compiled.sql + " LIMIT ?");
        if (!st.isValid()) {
            evaluate(state);
            return;
        }
        int bind = 1;
        for (const QVariant& b : compiled.binds)
            st.bind(bind++, b);
        st.bindInt(bind, limit);
        RowIds ids;
        DistinctFilter filter;
        std::string key;
        qsizetype rows = 0;
        int rc;
        sqlite3_stmt* s = st.get();
        while ((rc = st.step()) == SQLITE_ROW) {
            ++rows;
            if (compiled.distinctColumns) {
                readKey(s, compiled.distinctColumns, &key);
                if (!filter.firstTime(key))
                    continue;
            }
            const qint64 id = sqlite3_column_int64(s, 0);
            if (withRows)
                cacheRowWithLinks(s, 1 + compiled.distinctColumns, state.query.cls, id);
            ids.push_back(id);
        }
        if (rc != SQLITE_DONE) {
            evaluate(state);
            return;
        }
        const bool complete = rows < limit;
        if (withRows) {
            firstResults.cls = state.query.cls;
            firstResults.rows.assign(ids.begin(), ids.end());
        }
        if (complete || qsizetype(ids.size()) >= needed) {
            state.ids = std::move(ids);
            state.version = version;
            state.complete = complete;
            return;
        }
        limit = std::max<qsizetype>(64, limit * 4);
        withRows = false;
    }
}

SharedKeys RealmPrivate::evaluateListIncrementally(ResultsState& state, const CompiledQuery& compiled,
                                                   const SharedKeys& known) {
    std::vector<qint64> targets;
    {
        auto st = conn->prepare(compiled.listSql);
        if (!st.isValid())
            return nullptr;
        st.bindInt(1, state.query.ownerRow);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW)
            targets.push_back(st.columnInt(0));
        if (rc != SQLITE_DONE)
            return nullptr;
    }
    QJsonArray missing;
    for (qint64 t : targets)
        if (known->find(t) == known->end())
            missing.append(qint64(t));
    SharedKeys keys = known;
    if (!missing.isEmpty()) {
        // New members: their keys join the known ones (rows that left the list are dropped when
        // the map has grown well beyond the list).
        auto merged = std::make_shared<KeyMap>();
        if (known->size() < targets.size() * 2) {
            *merged = *known;
        } else {
            merged->reserve(targets.size());
            for (qint64 t : targets)
                if (auto it = known->find(t); it != known->end())
                    merged->emplace(t, it->second);
        }
        auto st = conn->prepare(compiled.keySql);
        if (!st.isValid())
            return nullptr;
        st.bindText(1, QString::fromUtf8(QJsonDocument(missing).toJson(QJsonDocument::Compact)));
        std::string key;
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            readKey(st.get(), compiled.distinctColumns, &key);
            DistinctKey& k = (*merged)[st.columnInt(0)];
            k.bytes = key;
            k.hash = keyHash(key);
        }
        if (rc != SQLITE_DONE)
            return nullptr;
        keys = merged;
    }
    HashedDistinctFilter filter(targets.size());
    state.ids.reserve(targets.size());
    for (qint64 t : targets) {
        auto it = keys->find(t);
        if (it == keys->end())
            return nullptr; // a member without a row: let the full query decide
        if (filter.firstTime(&it->second))
            state.ids.push_back(t);
    }
    return keys;
}

} // namespace nuvra::store
