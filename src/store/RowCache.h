#pragma once

// Internal to src/store/.

#include <QByteArray>
#include <QVariantList>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nuvra::store {

// The stored columns of one row as read, in one block: a slot per column holding a number itself or
// where the column's bytes lie, then the bytes of its texts and data. A text or data column becomes a
// value the first time it is read, since a reader reads a few of a row's columns (a cell reads six of
// a status's two dozen); the handle keeps thousands of rows, so a column not read costs its bytes
// and a slot, not a QVariant.
class CachedRow {
public:
    CachedRow() = default;
    // Columns `first` to `first + count - 1` of the statement's current row.
    static CachedRow read(sqlite3_stmt* statement, int first, int count);

    int size() const { return count_; }
    // The stored value: a text as a QString, data as a QByteArray, NULL as a null QVariant.
    QVariant at(int column);
    void set(int column, const QVariant& value);

private:
    enum Kind : quint8 { Null, Integer, Real, Text, Data, EmptyText, EmptyData, Value };
    union Slot {
        qint64 integer;
        double real;
        struct {
            quint32 offset; // from the start of the bytes; for a Value, its index in values_
            quint32 size;
        } bytes;
    };
    Slot* slotArray() const { return reinterpret_cast<Slot*>(block_.get()); }
    Kind* kindArray() const { return reinterpret_cast<Kind*>(block_.get() + sizeof(Slot) * size_t(count_)); }
    const char* bytes() const { return block_.get() + bytesStart(count_); }
    static size_t bytesStart(int count) { return sizeof(Slot) * size_t(count) + size_t(count); }
    void keep(int column, QVariant value);

    std::unique_ptr<char[]> block_; // count_ slots, count_ kinds, then the bytes
    std::vector<QVariant> values_;  // the columns read or written since
    int count_ = 0;
};

// The key of a row in a RowCache.
inline qint64 rowKey(int cls, qint64 row) {
    return (qint64(cls) << 48) | row;
}

// The stored columns of rows a handle read, by rowKey(class, row). Past its capacity each new row
// puts out the least recently used one, so the rows on screen stay however many rows pass by, and
// no read pays for forgetting many rows at once. A pointer it returns holds until the next insert.
class RowCache {
public:
    explicit RowCache(size_t capacity = 20000) : capacity_(std::max<size_t>(1, capacity)) {}
    RowCache(const RowCache&) = delete;
    RowCache& operator=(const RowCache&) = delete;

    CachedRow* find(qint64 key) {
        auto it = rows_.find(key);
        if (it == rows_.end())
            return nullptr;
        touch(it->second);
        return &it->second.row;
    }
    // For a write of the row's columns in place; does not count as a use.
    CachedRow* findForWrite(qint64 key) {
        auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : &it->second.row;
    }
    CachedRow* insert(qint64 key, CachedRow row);
    // Reads the row from the statement's columns `first` to `first + count - 1`, unless it is held.
    void readIfMissing(qint64 key, sqlite3_stmt* statement, int first, int count) {
        if (!find(key))
            insert(key, CachedRow::read(statement, first, count));
    }
    void remove(qint64 key);
    void clear();
    size_t size() const { return rows_.size(); }
    size_t capacity() const { return capacity_; }

private:
    // The rows in order of use, through the map's own nodes (which never move).
    struct Node {
        CachedRow row;
        qint64 key = 0;
        Node* newer = nullptr;
        Node* older = nullptr;
    };
    void unlink(Node& node);
    void linkNewest(Node& node);
    void touch(Node& node) {
        if (&node == newest_)
            return;
        unlink(node);
        linkNewest(node);
    }

    std::unordered_map<qint64, Node> rows_;
    Node* newest_ = nullptr;
    Node* oldest_ = nullptr;
    size_t capacity_;
};

} // namespace nuvra::store
