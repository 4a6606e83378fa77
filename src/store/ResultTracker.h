#pragma once

// Internal to src/store/.

#include "store/NodePool.h"
#include "store/RealmPrivate.h"

#include <QVarLengthArray>

#include <string>
#include <unordered_map>
#include <vector>

namespace nuvra::store {

// One value of a sort column, ordered the way SQLite orders them: NULL, numbers, texts, blobs.
struct SortValue {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    std::string bytes;
    bool operator==(const SortValue& other) const = default;
};

// Follows an observed result from commit to commit. It keeps what the result is made of — the
// entries of its source (list positions or table rows), which of them pass the predicates, their
// sort values and distinct keys — so a commit's change set is computed from the rows and list
// entries the commit touched, instead of by evaluating the whole query again and comparing the
// two results.
class ResultTracker {
public:
    // Evaluates the query whole on the handle's snapshot; null for queries it does not follow (rows
    // reached backwards through linking objects, results of a linking-objects source).
    static std::unique_ptr<ResultTracker> build(RealmPrivate* r, const Query& query);
    // Whether the query's source is one a tracker follows (a table or a list).
    static bool followsSource(const Query& query) {
        return query.source == Query::Source::Table || query.source == Query::Source::List;
    }
    // The same with the query compiled on another handle of the file: `shape` is the query without
    // its predicates, which `adoptQuery` gives back before the tracker is applied.
    static std::unique_ptr<ResultTracker> build(RealmPrivate* r, const Query& shape, const CompiledQuery& compiled);
    void adoptQuery(const Query& query) { query_ = query; }

    const RowIds& ids() const { return ids_; }

    // Brings the result to the handle's current snapshot, given every change since the tracker's
    // snapshot (`log`) and the rows those changes reached (`affected`). Fills the change's
    // deletions, insertions and modifications. False when it cannot follow these changes (a list
    // rewritten whole, too many rows touched, a failed read): the caller evaluates whole.
    bool apply(RealmPrivate* r, const ChangeLog& log, const Affected& affected, CollectionChange* change);

    // The indices in the result, ascending, of the entries of these rows (a row listed twice has
    // two): what a commit that leaves the result's rows where they are reports as modified, found
    // without walking the result.
    std::vector<int> indicesOf(const QHash<qint64, quint64>& rows) const;

private:
    struct RowInfo {
        bool pass = false;
        std::string key;
        std::vector<SortValue> sort;
        bool sameAs(const RowInfo& o) const { return pass == o.pass && key == o.key && sort == o.sort; }
    };
    struct Entry {
        qint64 natural = 0; // list position, or the row id of a table's row
        qint64 row = 0;
    };
    // A row of the source: what it is made of, and for a list source where it is listed (a row is
    // listed once almost always, and that position stays inside the map's node).
    struct Member {
        RowInfo info;
        QVarLengthArray<qint64, 1> positions;
    };

    ResultTracker() = default;
    bool prepare(const Query& query, const CompiledQuery& compiled);
    RowInfo readInfo(sqlite3_stmt* s, int first) const;
    bool readInfos(RealmPrivate* r, const std::vector<qint64>& rows, std::unordered_map<qint64, RowInfo>* out) const;
    const RowInfo& info(qint64 row) const { return rows_.at(row).info; }
    int compareSort(const RowInfo& a, const RowInfo& b) const;
    bool less(const Entry& a, const Entry& b) const;
    bool lessWith(const Entry& a, const RowInfo& ia, const Entry& b, const RowInfo& ib) const;
    using Entries = DoubleEndedVector<Entry>;
    // Index of the entry in the result (ordered by the current row infos), or -1.
    qsizetype find(const Entries& in, const Entry& e) const;
    void rebuildIds();
    // The steps of apply(), in order; each false when the tracker cannot follow the commit.
    struct Delta;
    // The entries that left the source and joined it.
    bool collectSourceChanges(const ChangeLog& log, Delta& d) const;
    // The rows whose passing, order or key may have changed, read again.
    bool readCandidates(RealmPrivate* r, const Affected& affected, Delta& d) const;
    // The passing entries that go out (with their old infos) and come in (with their new ones).
    bool findPassingChanges(const ChangeLog& log, Delta& d) const;
    // Where what leaves sat in the old result, and the distinct groups it touches.
    void findOldPlaces(Delta& d) const;
    // The new infos and memberships.
    bool updateMembers(const ChangeLog& log, const Delta& d);
    // The old indices that leave the result and the entries that join it.
    bool findLeavingAndJoining(Delta& d);
    bool regroupDistinct(Delta& d);
    // A row whose first entry goes while a later one stays keeps its place where it still fits.
    void keepSamePlaces(const std::vector<std::pair<qsizetype, Entry>>& samePlace, Delta& d);
    // The result and its ids brought to the commit, and the change's deletions and insertions: only
    // the stretch between the first and the last entry that leaves or joins is written again.
    void mergeResult(Delta& d, CollectionChange* change);
    // The change's modifications: rows that stayed but changed, or whose linked objects did.
    void reportModifications(const Affected& affected, const Delta& d, CollectionChange* change) const;

    Query query_;
    CompiledQuery compiled_;
    bool list_ = false;
    bool distinct_ = false;
    std::vector<bool> ascending_;
    QByteArray candidatesSql_;
    QByteArray candidateSql_; // one row, for commits that touch a few
    // The maps' nodes: one or two for each row of the source (see NodePool).
    NodePool nodes_;
    // List sources hold every member row; table sources only the rows that pass.
    std::pmr::unordered_map<qint64, Member> rows_{&nodes_};
    // Distinct: passing entries per key, in order (one almost always, kept inside the node).
    std::pmr::unordered_map<std::string, QVarLengthArray<Entry, 1>> groups_{&nodes_};
    Entries result_;
    // Scratch of apply(), kept for its capacity: the stretch of the result written again.
    std::vector<Entry> merged_;
    std::vector<qint64> mergedIds_;
    RowIds ids_;
    size_t sourceSize_ = 0;
};

} // namespace nuvra::store
