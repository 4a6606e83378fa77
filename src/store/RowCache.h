#pragma once

// Internal to src/store/.

#include <QVariantList>

#include <unordered_map>

namespace nuvra::store {

// The stored columns of rows a handle read, by (class << 48 | row). Past its capacity it forgets
// the least recently used quarter, so the rows on screen stay however many rows pass by.
// A pointer it returns holds until the next insert.
class RowCache {
public:
    explicit RowCache(size_t capacity = 20000) : capacity_(capacity) {}

    const QVariantList* find(qint64 key) {
        auto it = rows_.find(key);
        if (it == rows_.end())
            return nullptr;
        it->second.used = ++clock_;
        return &it->second.values;
    }
    // For a write of the row's columns in place; does not count as a use.
    QVariantList* findForWrite(qint64 key) {
        auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : &it->second.values;
    }
    const QVariantList* insert(qint64 key, QVariantList values);
    void remove(qint64 key) { rows_.erase(key); }
    void clear() { rows_.clear(); }
    size_t size() const { return rows_.size(); }
    size_t capacity() const { return capacity_; }

private:
    struct Node {
        QVariantList values;
        quint64 used = 0;
    };
    void evict();

    std::unordered_map<qint64, Node> rows_;
    quint64 clock_ = 0;
    size_t capacity_;
};

} // namespace nuvra::store
