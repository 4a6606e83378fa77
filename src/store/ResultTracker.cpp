/*
 * Keeps the ordered rows of a query current from commit to commit without running the query whole
 * again. build() reads the source once and fills the member infos, the distinct groups, the sorted
 * entries and the matching row ids. apply() then takes a commit's log, reads just the touched
 * rows, and turns the difference between old and new infos into entries that leave and entries
 * that join. An entry pairs a row with its natural place: the position in a list, or the row id
 * itself in a table. The order of the steps matters, since old places can be looked up only while
 * the old infos are still held, and the merge needs the new ones.
 */
#include "store/ResultTracker.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

namespace nuvra::store {

namespace {

// NULL sorts first, then numbers, then text, then blobs. Integers and floats share a rank so that
// they are compared by value rather than by type.
int typeRank(int type) {
    switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
    }
}

// As SQLite's ORDER BY compares two values of columns without a collation of their own.
int compareValues(const SortValue& a, const SortValue& b) {
    const int ra = typeRank(a.type), rb = typeRank(b.type);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra == 1) {
        // Two integers are compared as integers because a double cannot tell neighbours apart
        // above 2^53: 9007199254740992 and 9007199254740993 would come out equal.
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        const double x = a.type == SQLITE_INTEGER ? double(a.integer) : a.real;
        const double y = b.type == SQLITE_INTEGER ? double(b.integer) : b.real;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // The common prefix is compared byte by byte and the shorter value goes first when it matches,
    // so "ab" comes before "abc". With an empty side n is 0 and the lengths alone decide.
    const size_t n = std::min(a.bytes.size(), b.bytes.size());
    const int c = n ? std::memcmp(a.bytes.data(), b.bytes.data(), n) : 0;
    if (c)
        return c < 0 ? -1 : 1;
    return a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size() ? 1 : 0;
}

SortValue columnSortValue(sqlite3_stmt* s, int column) {
    SortValue v;
    // The type is asked before the value is fetched, because SQLite leaves the reported type
    // undefined once a fetch has converted the value.
    v.type = sqlite3_column_type(s, column);
    if (v.type == SQLITE_INTEGER) {
        v.integer = sqlite3_column_int64(s, column);
    } else if (v.type == SQLITE_FLOAT) {
        v.real = sqlite3_column_double(s, column);
    } else if (v.type != SQLITE_NULL) {
        // SQLite returns a null pointer for a zero-length blob, so an empty string stands in for
        // it.
        const char* p = static_cast<const char*>(sqlite3_column_blob(s, column));
        v.bytes.assign(p ? p : "", size_t(sqlite3_column_bytes(s, column)));
    }
    return v;
}

// The number a decimal text spells in its one canonical way (no sign, no leading zero), if it fits.
std::optional<qint64> canonicalDecimal(const char* p, int n) {
    // Leading zeros are refused because "7" and "007" are different texts and must not share a
    // key; a lone "0" is accepted. Nineteen digits at most also keep the sum below from
    // overflowing, as 9999999999999999999 still fits an unsigned 64-bit number.
    if (n < 1 || n > 19 || (p[0] == '0' && n > 1))
        return std::nullopt;
    quint64 v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return std::nullopt;
        v = v * 10 + quint64(p[i] - '0');
    }
    // 9223372036854775807 is the last text kept as a number; one ending in 8 instead falls back to
    // the plain text form.
    if (v > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(v);
}

// A decimal text key (a status id) is kept as its number under a tag of its own, so a one-column
// key stays within the string's own buffer.
constexpr char kDecimalTextTag = 'd';

// Appends one column so that different column values cannot run together in the key: a tag first,
// then a fixed-size number or a length followed by its bytes. Keys are compared only as bytes,
// within the running process.
void appendKeyColumn(sqlite3_stmt* s, int column, std::string* key) {
    const int type = sqlite3_column_type(s, column);
    if (type == SQLITE_TEXT) {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        // The text "42" becomes the tag and eight bytes. The tag differs from SQLite's own type
        // codes, which are 1 to 5, so the text does not meet the integer 42 in the same group.
        if (const std::optional<qint64> v = canonicalDecimal(p, sqlite3_column_bytes(s, column))) {
            *key += kDecimalTextTag;
            key->append(reinterpret_cast<const char*>(&*v), sizeof *v);
            return;
        }
    }
    *key += char(type);
    if (type == SQLITE_INTEGER) {
        const qint64 v = sqlite3_column_int64(s, column);
        key->append(reinterpret_cast<const char*>(&v), sizeof v);
    } else if (type == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(s, column);
        key->append(reinterpret_cast<const char*>(&v), sizeof v);
    } else if (type != SQLITE_NULL) {
        const char* p = static_cast<const char*>(sqlite3_column_blob(s, column));
        // The length goes in ahead of the bytes to mark where the column ends, so that no choice
        // of contents can pass for the start of the next column.
        const int n = sqlite3_column_bytes(s, column);
        key->append(reinterpret_cast<const char*>(&n), sizeof n);
        key->append(p ? p : "", size_t(n));
    }
}

bool deletedIn(const ChangeLog& log, int cls, qint64 row) {
    auto c = log.classes.constFind(cls);
    return c != log.classes.constEnd() && c->deleted.contains(row);
}

// The columns come as condition, sort values, key values, and readInfo() reads them by position in
// that order, so the two must change together. The condition is selected rather than put in a
// WHERE, so a row that fails it is still returned and can be seen to have stopped passing.
QByteArray selectList(const CompiledQuery& c) {
    QByteArray out = "(" + c.condition + ")";
    for (const QByteArray& e : c.sortExpressions)
        out += ", " + e;
    for (const QByteArray& e : c.keyExpressions)
        out += ", " + e;
    return out;
}

} // namespace

// Returns false when the query cannot be followed from commit to commit; build() then gives no
// tracker. Nothing is read from the database here.
bool ResultTracker::prepare(const Query& query, const CompiledQuery& compiled) {
    if (!followsSource(query))
        return false;
    compiled_ = compiled;
    if (!compiled_.error.isEmpty())
        return false;
    // Rows reached backwards (linking objects) change with commits that touch other classes in
    // ways the affected rows do not show.
    for (int c : std::as_const(compiled_.classes))
        if (c != query.cls)
            return false;
    query_ = query;
    list_ = query.source == Query::Source::List;
    distinct_ = !query.distinct.isEmpty();
    ascending_.clear();
    // compareSort() walks these flags and uses the same index into a row's sort values, so the
    // compiled query must carry one sort expression for each descriptor, in the same order.
    for (const SortDescriptor& s : query.sort)
        ascending_.push_back(s.ascending);
    // Both statements give the row id in column 0 and the select list from column 1, so readInfo()
    // serves either. Their own parameter comes last, after the binds of the condition.
    candidatesSql_ = "SELECT t._id, " + selectList(compiled_) + compiled_.rowSource +
                     " WHERE t._id IN (SELECT value FROM json_each(?))";
    candidateSql_ = "SELECT t._id, " + selectList(compiled_) + compiled_.rowSource + " WHERE t._id=?";
    return true;
}

// `first` is the column of the condition: 1 in the candidate statements, 2 in build(), where the
// natural place and the row id come before it.
ResultTracker::RowInfo ResultTracker::readInfo(sqlite3_stmt* s, int first) const {
    RowInfo info;
    // A condition that evaluates to NULL reads as 0, so the row does not pass, just as a WHERE
    // would drop it.
    info.pass = sqlite3_column_int64(s, first) != 0;
    int column = first + 1;
    info.sort.reserve(compiled_.sortExpressions.size());
    for (qsizetype i = 0; i < compiled_.sortExpressions.size(); ++i)
        info.sort.push_back(columnSortValue(s, column++));
    for (qsizetype i = 0; i < compiled_.keyExpressions.size(); ++i)
        appendKeyColumn(s, column++, &info.key);
    return info;
}

// A row that no longer exists simply gets no entry in `out`, which Delta::freshInfo() later takes
// as not passing. False means a statement failed and `out` may be partly filled.
bool ResultTracker::readInfos(RealmPrivate* r, const std::vector<qint64>& rows,
                              std::unordered_map<qint64, RowInfo>* out) const {
    if (rows.empty())
        return true;
    if (rows.size() <= 16) {
        // A like or an edit: each row through its key, without a JSON array made into a table.
        auto st = r->conn->prepare(candidateSql_);
        if (!st.isValid())
            return false;
        for (qint64 row : rows) {
            // SQLite refuses new binds on a statement that has been stepped and not reset, so the
            // reset has to come before them on each round.
            sqlite3_reset(st.get());
            int bind = 1;
            for (const QVariant& b : compiled_.conditionBinds)
                st.bind(bind++, b);
            st.bindInt(bind, row);
            int rc;
            while ((rc = st.step()) == SQLITE_ROW)
                out->emplace(st.columnInt(0), readInfo(st.get(), 1));
            // The loop also ends on an error, and only SQLITE_DONE tells a finished read from a
            // broken one.
            if (rc != SQLITE_DONE)
                return false;
        }
        return true;
    }
    QJsonArray json;
    // The ids travel as one JSON text, such as [5,9,21], so the statement stays the same however
    // many rows there are.
    for (qint64 row : rows)
        json.append(qint64(row));
    auto st = r->conn->prepare(candidatesSql_);
    if (!st.isValid())
        return false;
    int bind = 1;
    for (const QVariant& b : compiled_.conditionBinds)
        st.bind(bind++, b);
    st.bindText(bind, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        out->emplace(st.columnInt(0), readInfo(st.get(), 1));
    return rc == SQLITE_DONE;
}

// The source is checked before compiling, so a query that cannot be followed does not pay for the
// compilation. prepare() checks it again because the other overload can be called on its own.
std::unique_ptr<ResultTracker> ResultTracker::build(RealmPrivate* r, const Query& query) {
    if (!followsSource(query))
        return nullptr;
    return build(r, query, r->compile(query));
}

std::unique_ptr<ResultTracker> ResultTracker::build(RealmPrivate* r, const Query& query,
                                                    const CompiledQuery& compiled) {
    std::unique_ptr<ResultTracker> t(new ResultTracker);
    if (!t->prepare(query, compiled))
        return nullptr;
    r->ensureRead();
    const CompiledQuery& c = t->compiled_;
    QByteArray sql;
    if (t->list_) {
        const PropInfo& pi = r->cls(query.ownerCls).props[query.ownerProp];
        // In a list the natural place is the stored position, and the row may appear at several of
        // them. The join leaves out list entries whose target row is not in the table.
        sql = "SELECT l.pos, t._id, " + selectList(c) + " FROM " + pi.listTable + " l JOIN " + r->cls(query.cls).table +
              " t ON t._id=l.target" + c.joins + " WHERE l.owner=? ORDER BY l.pos";
    } else {
        // The id is selected twice, as natural place and as row, so that the loop below reads both
        // kinds of source alike.
        sql = "SELECT t._id, t._id, " + selectList(c) + c.rowSource + " ORDER BY t._id";
    }
    auto st = r->conn->prepare(sql);
    if (!st.isValid())
        return nullptr;
    int bind = 1;
    for (const QVariant& b : c.conditionBinds)
        st.bind(bind++, b);
    if (t->list_)
        st.bindInt(bind, query.ownerRow);
    std::vector<Entry> passing;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        const Entry e{st.columnInt(0), st.columnInt(1)};
        // A row listed more than once has its info read once and shared. Row 7 at positions 10 and
        // 40 becomes one member with positions {10, 40}, and two entries if it passes.
        auto [it, fresh] = t->rows_.try_emplace(e.row);
        if (fresh)
            it->second.info = t->readInfo(st.get(), 2);
        if (t->list_)
            it->second.positions.push_back(e.natural);
        // A failing table row is dropped, since its id is enough to bring it back later. A failing
        // list member stays in rows_, because its positions are needed should it begin to pass.
        if (it->second.info.pass)
            passing.push_back(e);
        else if (!t->list_)
            t->rows_.erase(it);
        ++t->sourceSize_;
    }
    if (rc != SQLITE_DONE)
        return nullptr;
    // less() looks up the infos in rows_, so the sort has to wait until the reading is done.
    // Without a sort the statement has already returned the entries in natural order.
    if (!c.sortExpressions.isEmpty())
        std::stable_sort(passing.begin(), passing.end(), [&](const Entry& a, const Entry& b) { return t->less(a, b); });
    if (t->distinct_) {
        // The winners in place of the passing entries, each its group's first.
        size_t winners = 0;
        for (const Entry& e : passing) {
            // Entries arrive sorted, so each group ends up sorted with its winner at the front,
            // which later commits rely on. With keys A, B, A, C the entries 0, 1 and 3 stay and
            // group A holds entries 0 and 2. The write index never passes the one being read.
            auto& group = t->groups_[t->info(e.row).key];
            if (group.empty())
                passing[winners++] = e;
            group.push_back(e);
        }
        passing.resize(winners);
    }
    // With room at the front for the page a refresh puts on top.
    t->result_.copy(passing.data(), passing.data() + passing.size());
    t->rebuildIds();
    // Room to grow to twice the size: a table that outgrows its buckets moves every node at once,
    // which here, where the result is built whole anyway, costs less than in a commit's delivery.
    t->rows_.reserve(t->rows_.size() * 2);
    t->groups_.reserve(t->groups_.size() * 2);
    return t;
}

// The first column that differs decides. A descending column negates the whole comparison, so its
// NULLs go last.
int ResultTracker::compareSort(const RowInfo& a, const RowInfo& b) const {
    for (size_t i = 0; i < ascending_.size(); ++i) {
        const int c = compareValues(a.sort[i], b.sort[i]);
        if (c)
            return ascending_[i] ? c : -c;
    }
    return 0;
}

// Equal sort values fall back to the natural place, ascending even under a descending sort. No two
// entries of a result share a natural place, so the order has no ties and a binary search can land
// on one exact entry.
bool ResultTracker::lessWith(const Entry& a, const RowInfo& ia, const Entry& b, const RowInfo& ib) const {
    if (!ascending_.empty()) {
        const int c = compareSort(ia, ib);
        if (c)
            return c < 0;
    }
    return a.natural < b.natural;
}

// With a sort, both rows must be in rows_, and their infos must be the ones the searched entries
// were ordered by.
bool ResultTracker::less(const Entry& a, const Entry& b) const {
    if (ascending_.empty())
        return a.natural < b.natural;
    return lessWith(a, info(a.row), b, info(b.row));
}

// Gives the index of the entry, or -1 if it is not there. The search stops at the first entry not
// less than `e`, and comparing the natural place tells whether that is the entry itself or merely
// where it would go.
qsizetype ResultTracker::find(const Entries& in, const Entry& e) const {
    auto it = std::lower_bound(in.begin(), in.end(), e, [&](const Entry& a, const Entry& b) { return less(a, b); });
    if (it == in.end() || it->natural != e.natural)
        return -1;
    return qsizetype(it - in.begin());
}

// Looks up only the keys of `rows`. A row listed several times can give several indices, while
// entries that lost to another in their distinct group are not found and give none.
std::vector<int> ResultTracker::indicesOf(const QHash<qint64, quint64>& rows) const {
    std::vector<int> indices;
    auto add = [&](const Entry& e) {
        if (const qsizetype i = find(result_, e); i >= 0)
            indices.push_back(int(i));
    };
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const auto member = rows_.find(it.key());
        if (member == rows_.end() || !member->second.info.pass)
            continue;
        if (list_) {
            for (qint64 p : member->second.positions)
                add({p, it.key()});
        } else {
            add({it.key(), it.key()});
        }
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

// ids_ holds the row of result_ at the same index. mergeResult() keeps the two aligned by
// replacing the same stretch in both.
void ResultTracker::rebuildIds() {
    std::vector<qint64> ids(result_.size());
    for (size_t i = 0; i < result_.size(); ++i)
        ids[i] = result_[i].row;
    ids_.copy(ids.data(), ids.data() + ids.size());
}

// What one commit changes in the result, as apply() finds it step by step.
struct ResultTracker::Delta {
    struct GroupChange {
        // Empty when the key had no group before the commit, in which case nothing leaves on its
        // account.
        std::optional<Entry> oldWinner;
        qsizetype oldIndex = -1;
    };

    // The row's info as read for this commit; a row that no longer exists passes nothing.
    const RowInfo& freshInfo(qint64 row) const {
        static const RowInfo kGone;
        auto it = fresh.find(row);
        return it == fresh.end() ? kGone : it->second;
    }

    std::vector<Entry> removed, added; // entries that left the source and joined it
    std::vector<qint64> candidates;    // rows whose passing, order or key may have changed
    std::unordered_map<qint64, RowInfo> fresh;
    std::vector<Entry> out, in; // passing entries going out (old infos) and coming in (new ones)
    // Natural places already handled as removed, so a row that also changed is not sent out from
    // them a second time.
    std::unordered_set<qint64> removedPositions;
    // Candidates whose new info differs from the one held, or that were not held at all.
    std::vector<qint64> changedRows;
    // Tells an entry that was taken out and put back, perhaps elsewhere in the order, from one
    // that never moved.
    std::unordered_set<qint64> outPositions;
    std::unordered_map<std::string, GroupChange> touchedGroups;
    std::vector<qsizetype> leavingIndex; // without distinct: the old index of each entry going out
    std::vector<Entry> joining;
    // Indices into the result as it was before the commit. They must be ascending and without
    // repeats by the time mergeResult() and oldIndexOfKept() use them.
    std::vector<qsizetype> leaveIndices;
    // The new result (see mergeResult).
    bool inPlace = false;

    // The old index of the `k`-th entry that stays (`leaveIndices` ascending): k plus the number of
    // entries leaving before it, which are those whose index less their rank is at most k.
    size_t oldIndexOfKept(size_t k) const {
        // Index less rank never falls in an ascending list without repeats, so it can be searched
        // by halves. With 1, 2 and 5 leaving, those differences are 1, 1 and 3, and the entries
        // kept as 0, 1, 2, 3 had the old indices 0, 3, 4, 6.
        size_t lo = 0, hi = leaveIndices.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (size_t(leaveIndices[mid]) - mid <= k)
                lo = mid + 1;
            else
                hi = mid;
        }
        return k + lo;
    }
};

bool ResultTracker::apply(RealmPrivate* r, const ChangeLog& log, const Affected& affected, CollectionChange* change) {
    // The query is compiled again: its arguments may be results whose rows changed.
    {
        const CompiledQuery now = r->compile(query_);
        // A different condition or argument could change rows this commit never touched, so
        // reading the touched ones would not be enough.
        if (now.condition != compiled_.condition || now.conditionBinds != compiled_.conditionBinds)
            return false;
    }
    Delta d;
    // These steps only fill the delta, so a false from them leaves the tracker as it was.
    if (!collectSourceChanges(log, d) || !readCandidates(r, affected, d) || !findPassingChanges(log, d))
        return false;
    findOldPlaces(d);
    // From here on the members change. A false now can leave rows_ and groups_ ahead of result_,
    // so the tracker must not be used for another commit afterwards.
    if (!updateMembers(log, d) || !findLeavingAndJoining(d))
        return false;
    mergeResult(d, change);
    reportModifications(affected, d, change);
    return true;
}

// Collects what joined and left the source itself, whether or not it passes the condition. A list
// whose owner is deleted, or whose log was reset, cannot be followed by single steps and gives
// false.
bool ResultTracker::collectSourceChanges(const ChangeLog& log, Delta& d) const {
    if (list_) {
        auto owner = log.classes.constFind(query_.ownerCls);
        if (owner != log.classes.constEnd() && owner->deleted.contains(query_.ownerRow))
            return false;
        auto ops = log.listOps.constFind(qMakePair(listKey(query_.ownerCls, query_.ownerProp), query_.ownerRow));
        if (ops != log.listOps.constEnd()) {
            if (ops->reset)
                return false;
            std::unordered_map<qint64, qint64> joined; // position -> row
            // Replays the operations in order to get their net effect. A position filled and then
            // emptied within the commit cancels out, while one that existed before is recorded as
            // removed, even if it is filled again later.
            for (const ListOps::Op& op : ops->ops) {
                if (op.inserted)
                    joined[op.pos] = op.target;
                else if (!joined.erase(op.pos))
                    d.removed.push_back({op.pos, op.target});
            }
            d.added.reserve(joined.size());
            for (const auto& [pos, row] : joined)
                d.added.push_back({pos, row});
        }
    } else if (auto c = log.classes.constFind(query_.cls); c != log.classes.constEnd()) {
        for (qint64 row : c->deleted)
            if (rows_.count(row))
                d.removed.push_back({row, row});
        for (qint64 row : c->inserted)
            d.added.push_back({row, row});
    }
    return true;
}

bool ResultTracker::readCandidates(RealmPrivate* r, const Affected& affected, Delta& d) const {
    std::unordered_set<qint64> seen;
    for (const Entry& e : d.added)
        if (seen.insert(e.row).second)
            d.candidates.push_back(e.row);
    if (auto a = affected.constFind(query_.cls); a != affected.constEnd()) {
        for (auto it = a->cbegin(); it != a->cend(); ++it) {
            const qint64 row = it.key();
            // Changes to rows outside the list do not matter, and rows that just joined were taken
            // above. For a table no such test is possible, as a row not held may have begun to
            // pass.
            if (list_ && !rows_.count(row))
                continue;
            if (seen.insert(row).second)
                d.candidates.push_back(row);
        }
    }
    // With a source of 1000 entries the limit is 256 + 250, so 506 candidates are still read one
    // by one and 507 are not.
    if (d.candidates.size() > 256 + sourceSize_ / 4)
        return false; // most of the result is touched: evaluating it whole costs less
    return readInfos(r, d.candidates, &d.fresh);
}

bool ResultTracker::findPassingChanges(const ChangeLog& log, Delta& d) const {
    for (const Entry& e : d.removed) {
        d.removedPositions.insert(e.natural);
        auto it = rows_.find(e.row);
        if (it == rows_.end()) {
            if (list_)
                return false; // a member the tracker never saw
            continue;
        }
        if (it->second.info.pass)
            d.out.push_back(e);
    }
    for (qint64 row : d.candidates) {
        auto old = rows_.find(row);
        const RowInfo& now = d.freshInfo(row);
        // The condition result, sort values and key are unchanged, so the row keeps its place. If
        // it shows in the result, reportModifications() still reports it.
        if (old != rows_.end() && old->second.info.sameAs(now))
            continue;
        d.changedRows.push_back(row);
        if (list_) {
            if (old == rows_.end())
                continue;
            // A changed member goes out of each position it still holds and comes back in if it
            // passes now, so that it is placed afresh by its new values.
            for (qint64 p : old->second.positions) {
                if (d.removedPositions.count(p))
                    continue;
                if (old->second.info.pass)
                    d.out.push_back({p, row});
                if (now.pass)
                    d.in.push_back({p, row});
            }
        } else {
            // A deleted row that was held is already among the removed ones and has gone out
            // there.
            if (deletedIn(log, query_.cls, row))
                continue;
            if (old != rows_.end() && old->second.info.pass)
                d.out.push_back({row, row});
            if (now.pass)
                d.in.push_back({row, row});
        }
    }
    if (list_) // a table's new rows are among the changed rows already
        for (const Entry& e : d.added)
            if (d.freshInfo(e.row).pass)
                d.in.push_back(e);
    return true;
}

void ResultTracker::findOldPlaces(Delta& d) const {
    // Found while the old infos still hold.
    for (const Entry& e : d.out)
        d.outPositions.insert(e.natural);
    if (distinct_) {
        // A row whose key changed touches two groups: the one under its old key, which it leaves,
        // and the one under its new key, which it enters.
        for (const Entry& e : d.out)
            d.touchedGroups.try_emplace(info(e.row).key);
        for (const Entry& e : d.in)
            d.touchedGroups.try_emplace(d.freshInfo(e.row).key);
        for (auto& [key, g] : d.touchedGroups) {
            auto it = groups_.find(key);
            if (it != groups_.end() && !it->second.empty()) {
                g.oldWinner = it->second.front();
                // Stays -1 if the winner is not where the order says it should be;
                // regroupDistinct() then gives up.
                g.oldIndex = find(result_, *g.oldWinner);
            }
        }
    } else {
        d.leavingIndex.reserve(d.out.size());
        for (const Entry& e : d.out)
            d.leavingIndex.push_back(find(result_, e));
    }
}

bool ResultTracker::updateMembers(const ChangeLog& log, const Delta& d) {
    // The groups come first because info() must still return the old key, under which the entry
    // was filed.
    if (distinct_) {
        for (const Entry& e : d.out) {
            auto g = groups_.find(info(e.row).key);
            if (g == groups_.end())
                return false;
            auto& v = g->second;
            v.erase(std::remove_if(v.begin(), v.end(), [&](const Entry& x) { return x.natural == e.natural; }),
                    v.end());
            if (v.empty())
                groups_.erase(g);
        }
    }
    if (list_) {
        // Removals go before additions. A row moved from position 3 to 20 loses its last position
        // and is erased here, then is created anew below with an empty info.
        for (const Entry& e : d.removed) {
            auto member = rows_.find(e.row);
            if (member == rows_.end())
                continue;
            auto& v = member->second.positions;
            v.erase(std::remove(v.begin(), v.end(), e.natural), v.end());
            if (v.empty())
                rows_.erase(member);
            --sourceSize_;
        }
        for (const Entry& e : d.added) {
            rows_[e.row].positions.push_back(e.natural);
            ++sourceSize_;
        }
        // Every candidate is written, not just the changed rows: a moved row can have the same
        // info as before and yet have been created anew above, and it would otherwise stay empty.
        for (qint64 row : d.candidates)
            if (auto member = rows_.find(row); member != rows_.end())
                member->second.info = d.freshInfo(row);
    } else {
        for (const Entry& e : d.removed) {
            rows_.erase(e.row);
            --sourceSize_;
        }
        // For a table rows_ holds passing rows only, so a row that stops passing is erased and one
        // that begins to pass is created.
        for (qint64 row : d.changedRows) {
            const RowInfo& now = d.freshInfo(row);
            const bool was = rows_.count(row) > 0;
            if (now.pass && !deletedIn(log, query_.cls, row)) {
                rows_[row].info = now;
                sourceSize_ += was ? 0 : 1;
            } else if (was) {
                rows_.erase(row);
                --sourceSize_;
            }
        }
    }
    return true;
}

bool ResultTracker::findLeavingAndJoining(Delta& d) {
    if (distinct_) {
        if (!regroupDistinct(d))
            return false;
    } else {
        for (qsizetype i : d.leavingIndex) {
            // An entry that was said to be passing was not found in the result, so its place
            // cannot be reported.
            if (i < 0)
                return false;
            d.leaveIndices.push_back(i);
        }
        d.joining = d.in;
    }
    std::sort(d.leaveIndices.begin(), d.leaveIndices.end());
    d.leaveIndices.erase(std::unique(d.leaveIndices.begin(), d.leaveIndices.end()), d.leaveIndices.end());
    return true;
}

bool ResultTracker::regroupDistinct(Delta& d) {
    // Runs after updateMembers(), so the infos are the new ones. Entries whose infos changed were
    // taken out of their groups before, which leaves the rest in order for the search.
    for (const Entry& e : d.in) {
        auto& v = groups_[info(e.row).key];
        v.insert(std::upper_bound(v.begin(), v.end(), e, [&](const Entry& a, const Entry& b) { return less(a, b); }),
                 e);
    }
    // A row whose first entry goes while a later entry of it stays (a status listed twice) may keep
    // its place: checked once every leaving row is known.
    std::vector<std::pair<qsizetype, Entry>> samePlace; // (old index, the row's new entry)
    for (auto& [key, g] : d.touchedGroups) {
        std::optional<Entry> winner;
        if (auto it = groups_.find(key); it != groups_.end() && !it->second.empty())
            winner = it->second.front();
        // The same natural place is not enough: a winner that went out and came back may have new
        // sort values and belong elsewhere.
        const bool same =
            g.oldWinner && winner && g.oldWinner->natural == winner->natural && !d.outPositions.count(winner->natural);
        // The old winner gives up its index even when the group has a new one, because the new
        // winner may sort to another place.
        if (g.oldWinner && !same) {
            if (g.oldIndex < 0)
                return false;
            d.leaveIndices.push_back(g.oldIndex);
        }
        if (winner && !same) {
            // Suppose row 7 is listed at 4 and 9 and position 4 is removed. The winner is now the
            // entry at 9, but it shows the same row with the same info, so it need not be reported
            // as gone and inserted.
            if (g.oldWinner && winner->row == g.oldWinner->row && !d.outPositions.count(winner->natural))
                samePlace.emplace_back(g.oldIndex, *winner);
            else
                d.joining.push_back(*winner);
        }
    }
    if (!samePlace.empty())
        keepSamePlaces(samePlace, d);
    return true;
}

void ResultTracker::keepSamePlaces(const std::vector<std::pair<qsizetype, Entry>>& samePlace, Delta& d) {
    std::sort(d.leaveIndices.begin(), d.leaveIndices.end());
    auto leaving = [&](qsizetype i) { return std::binary_search(d.leaveIndices.begin(), d.leaveIndices.end(), i); };
    std::vector<qsizetype> stays;
    for (const auto& [index, entry] : samePlace) {
        // Its new entry must fall between the rows that stay on either side of it.
        qsizetype before = index - 1, after = index + 1;
        while (before >= 0 && leaving(before))
            --before;
        while (after < qsizetype(result_.size()) && leaving(after))
            ++after;
        // At either end of the result there is no neighbour on that side, and the entry counts as
        // fitting there.
        const bool fits = (before < 0 || less(result_[size_t(before)], entry)) &&
                          (after >= qsizetype(result_.size()) || less(entry, result_[size_t(after)]));
        if (fits) {
            // Only the natural place differs, as the row is the same, so ids_ needs no change.
            result_[size_t(index)] = entry;
            stays.push_back(index);
        } else {
            // The old index remains among the leaving ones, so the row is reported as a deletion
            // and an insertion.
            d.joining.push_back(entry);
        }
    }
    std::sort(stays.begin(), stays.end());
    d.leaveIndices.erase(std::remove_if(d.leaveIndices.begin(), d.leaveIndices.end(),
                                        [&](qsizetype i) { return std::binary_search(stays.begin(), stays.end(), i); }),
                         d.leaveIndices.end());
}

void ResultTracker::mergeResult(Delta& d, CollectionChange* change) {
    // A commit that only changes rows in place (a like) leaves the result as it is.
    d.inPlace = d.leaveIndices.empty() && d.joining.empty();
    change->kind = CollectionChange::Kind::Update;
    change->deletions.clear();
    change->insertions.clear();
    // Deletions are indices in the old result and insertions are indices in the new one, both
    // ascending.
    for (qsizetype i : d.leaveIndices)
        change->deletions.append(int(i));
    if (d.inPlace)
        return;
    const auto byOrder = [&](const Entry& a, const Entry& b) { return less(a, b); };
    // Sorted entries have ascending places, so each search below can begin where the one before it
    // ended.
    std::sort(d.joining.begin(), d.joining.end(), byOrder);
    // The entries that stay are the old result without those that leave, still in order (an entry
    // whose infos changed leaves and joins again): where each joining entry goes among them.
    const size_t oldSize = result_.size();
    const size_t keptSize = oldSize - d.leaveIndices.size();
    // Turns an index among the staying entries into one in the old result. The index one past the
    // last staying entry maps to the end of the old result, for entries that join at the bottom.
    const auto oldIndexOf = [&](size_t k) { return k == keptSize ? oldSize : d.oldIndexOfKept(k); };
    std::vector<size_t> before(d.joining.size()); // the index among the staying entries it goes before
    size_t from = 0;
    for (size_t j = 0; j < d.joining.size(); ++j) {
        size_t lo = from, hi = keptSize;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            // Only staying entries are compared. A leaving one may have had its info replaced or
            // erased, so it can no longer be ordered.
            if (less(result_[oldIndexOf(mid)], d.joining[j]))
                lo = mid + 1;
            else
                hi = mid;
        }
        before[j] = from = lo;
    }
    // Only the stretch from the first entry that leaves or is joined to the last is written again;
    // the entries before and after it keep their places (a page on top writes the page alone).
    size_t first = oldSize, end = 0;
    // Take A B C D E with B leaving and X joining between C and D. X goes before staying entry 2,
    // which is old index 3, so the stretch runs from 1 up to but not including 3, and only B and C
    // are replaced.
    if (!d.leaveIndices.empty()) {
        first = size_t(d.leaveIndices.front());
        end = size_t(d.leaveIndices.back()) + 1;
    }
    if (!d.joining.empty()) {
        first = std::min(first, oldIndexOf(before.front()));
        end = std::max(end, oldIndexOf(before.back()));
    }
    end = std::max(end, first);
    merged_.clear();
    size_t leave = 0, join = 0;
    size_t kept = first; // no entry leaves before `first`
    auto joinBefore = [&](size_t k) {
        for (; join < d.joining.size() && before[join] == k; ++join) {
            // What lies before the stretch is untouched, so its length plus what has been written
            // so far is the index in the new result.
            change->insertions.append(int(first + merged_.size()));
            merged_.push_back(d.joining[join]);
        }
    };
    // In the example above B is skipped, C is copied, and X follows after the loop at new index 2,
    // giving A C X D E.
    for (size_t i = first; i < end; ++i) {
        if (leave < d.leaveIndices.size() && size_t(d.leaveIndices[leave]) == i) {
            ++leave;
            continue;
        }
        joinBefore(kept++);
        merged_.push_back(result_[i]);
    }
    // Entries that join right at the end of the stretch have no staying entry left in the loop to
    // go in front of.
    joinBefore(kept);
    mergedIds_.resize(merged_.size());
    for (size_t i = 0; i < merged_.size(); ++i)
        mergedIds_[i] = merged_[i].row;
    result_.replace(first, end - first, merged_.data(), merged_.size());
    ids_.replace(first, end - first, mergedIds_.data(), mergedIds_.size());
}

// Must run after mergeResult(), as it searches the new result and needs the insertions in
// ascending order. Entries that joined are left out, since their insertion already tells of them.
void ResultTracker::reportModifications(const Affected& affected, const Delta& d, CollectionChange* change) const {
    // Rows that stayed in place but changed, or whose linked objects did: found in the new result,
    // their old index from the entries that joined before them and those that left.
    change->modifications.clear();
    change->modificationsNew.clear();
    auto a = affected.constFind(query_.cls);
    if (a == affected.constEnd() || result_.empty())
        return;
    const QList<int>& inserted = change->insertions;
    std::vector<std::pair<int, int>> pairs;
    auto visit = [&](const Entry& e) {
        const qsizetype n = find(result_, e);
        if (n < 0)
            return;
        const auto joinedBefore = std::lower_bound(inserted.begin(), inserted.end(), int(n));
        if (joinedBefore != inserted.end() && *joinedBefore == int(n))
            return; // it joined
        // Taking off the insertions in front gives the index among the staying entries. In the
        // example in mergeResult(), D is at new index 3 with one insertion before it, so it is
        // staying entry 2, and with old index 1 gone it was at 3.
        const size_t kept = size_t(n) - size_t(joinedBefore - inserted.begin());
        pairs.emplace_back(int(d.oldIndexOfKept(kept)), int(n));
    };
    for (auto it = a->cbegin(); it != a->cend(); ++it) {
        const qint64 row = it.key();
        const auto member = rows_.find(row);
        if (member == rows_.end() || !member->second.info.pass)
            continue;
        if (list_) {
            for (qint64 p : member->second.positions)
                visit({p, row});
        } else {
            visit({row, row});
        }
    }
    // The rows come in hash order, so they are sorted by new index. The old indices then ascend as
    // well, because staying entries keep their order among themselves, and the two lists match
    // item by item.
    std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    for (const auto& [o, n] : pairs) {
        change->modifications.append(o);
        change->modificationsNew.append(n);
    }
}

} // namespace nuvra::store
