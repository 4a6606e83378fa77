#pragma once

#include "store/Arg.h"
#include "store/DoubleEndedVector.h"
#include "store/Notifications.h"
#include "store/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace nuvra::store {

struct ResultsState;

// The row ids of a result, in its order.
using RowIds = DoubleEndedVector<qint64>;

struct SortDescriptor {
    QString keyPath; // may go through to-one links: "user.screenName"
    bool ascending = true;
};

// What an observation's first delivery holds.
enum class FirstDelivery {
    wholeResult,
    // While a worker reads the whole result, its first rows (about a screen) are read on this
    // thread and delivered at the first turn of its event loop, flagged `firstRowsOnly`.
    firstRowsAhead,
};

// A live query: the objects of a class (or of a list) that match the predicates, sorted and made
// distinct. It is evaluated when read and re-evaluated when the store changed; the handle's
// snapshot decides what it sees (the main thread's handle advances when notifications arrive).
//
// Predicates: comparisons `==` `=` `!=` `<>` `<` `<=` `>` `>=`, `IN`, `BEGINSWITH`, `ENDSWITH`,
// `CONTAINS`, `LIKE` (wildcards * and ?), with `[c]` (case-insensitive) and `[d]`
// (diacritic-insensitive); `AND` `&&`, `OR` `||`, `NOT` `!`, parentheses, `TRUEPREDICATE`,
// `FALSEPREDICATE`; `nil`/`NULL`, `true`/`false`/`YES`/`NO`, numbers and quoted texts as literals;
// `%@` for each argument. Key paths go through links ("quotedStatus.user.id"); a key path through
// a list is true when any element matches ("ANY userMentionEntities.id == %@", "ANY
// userMentionEntities IN %@").
class Results {
public:
    Results() = default;

    bool isNull() const { return !s_; }
    qsizetype count() const;
    qsizetype size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    Object at(qsizetype index) const;
    Object operator[](qsizetype index) const { return at(index); }
    Object first() const; // null when empty
    Object last() const;
    qsizetype indexOf(const Object& object) const;
    std::vector<Object> objects() const;
    // The row ids in result order (what the views cache by).
    const RowIds& rowIds() const;
    // The row ids read so far, reading no more: after a delivery of the first rows, those rows.
    const RowIds& rowIdsRead() const;

    // A query error (unknown property, bad predicate), if any; such a result is empty.
    QString error() const;

    Results filter(const QString& predicate, const QList<Arg>& args = {}) const;
    Results sorted(const QString& keyPath, bool ascending = true) const;
    Results sorted(const QList<SortDescriptor>& descriptors) const;
    // Of several objects with equal values at the key paths only the first, in result order, stays.
    Results distinct(const QStringList& keyPaths) const;
    // The distinct values of a key path over the result, in result order.
    QVariantList distinctValues(const QString& keyPath) const;

    // Sets one property on every object of the result (inside a write).
    bool setValue(const QString& property, const QVariant& value) const;

    // Initial delivery, then one per commit that changed the result, on this thread's event loop.
    // The initial delivery comes once a worker has read the result whole: a turn of the event loop
    // or more (a refresh or a write of this thread delivers it at once). With `firstRowsAhead` the
    // first rows come before it, at the loop's first turn, when the worker is still reading.
    NotificationToken observe(std::function<void(const CollectionChange&)> callback,
                              FirstDelivery first = FirstDelivery::wholeResult) const;

    std::shared_ptr<Realm> realm() const;
    QString className() const;

    // NOLINTNEXTLINE(readability-identifier-naming): the standard container's name, so range-for and algorithms find it
    class const_iterator {
    public:
        const_iterator(const Results* r, qsizetype i) : r_(r), i_(i) {}
        Object operator*() const { return r_->at(i_); }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        const Results* r_;
        qsizetype i_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count()); }

    // NOLINTNEXTLINE(readability-identifier-naming): the store's own classes reach the shared state through it; the underscore keeps callers out
    const std::shared_ptr<ResultsState>& state_() const { return s_; }
    explicit Results(std::shared_ptr<ResultsState> s) : s_(std::move(s)) {}

private:
    std::shared_ptr<ResultsState> s_;
};

inline Arg::Arg(const Results& results) : kind_(Kind::Results), results_(std::make_shared<Results>(results)) {}

} // namespace nuvra::store
