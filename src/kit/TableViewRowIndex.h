#pragma once

#include <QHash>
#include <QString>

namespace nuvra::kit {

// Row id -> row index of a table, for tables whose rows move in long runs: rows inserted above
// shift every row below them, so each entry holds its index less a shift shared by all, and a
// batch update moves the longest run of rows by changing the shift alone. The rest of the rows
// it moves are updated one by one.
class TableViewRowIndex {
public:
    // -1 for an id that is not a row.
    int indexOf(const QString& id) const {
        const auto found = stored_.constFind(id);
        return found == stored_.constEnd() ? -1 : *found + shift_;
    }
    bool contains(const QString& id) const { return stored_.contains(id); }
    qsizetype size() const { return stored_.size(); }

    void clear() {
        stored_.clear();
        shift_ = 0;
    }
    void reserve(qsizetype count) { stored_.reserve(count); }
    void insert(const QString& id, int index) { stored_.insert(id, index - shift_); }
    void remove(const QString& id) { stored_.remove(id); }
    // Every row moves by `delta`.
    void shiftAll(int delta) { shift_ += delta; }
    // One row moves by `delta`.
    void shiftOne(const QString& id, int delta) {
        const auto found = stored_.find(id);
        if (found != stored_.end())
            *found += delta;
    }

private:
    QHash<QString, int> stored_;
    int shift_ = 0;
};

} // namespace nuvra::kit
