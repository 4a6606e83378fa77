#include "store/RowCache.h"

#include <QString>
#include <QVarLengthArray>

namespace nuvra::store {

CachedRow CachedRow::read(sqlite3_stmt* s, int first, int count) {
    CachedRow row;
    row.values_.resize(count);
    // Texts are taken as their bytes (sqlite3_column_blob): asking for them as text would make
    // SQLite copy each one to end it with a NUL.
    QVarLengthArray<const char*, 32> sources;
    qsizetype bytes = 0;
    for (int i = 0; i < count; ++i) {
        const int column = first + i;
        const int type = sqlite3_column_type(s, column);
        switch (type) {
        case SQLITE_INTEGER: row.values_[i] = qlonglong(sqlite3_column_int64(s, column)); break;
        case SQLITE_FLOAT: row.values_[i] = sqlite3_column_double(s, column); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char* data = static_cast<const char*>(sqlite3_column_blob(s, column));
            const qsizetype n = sqlite3_column_bytes(s, column);
            if (n == 0) {
                // SQLite gives no pointer for empty data; an empty text is not a null one.
                if (type == SQLITE_TEXT)
                    row.values_[i] = QString(QLatin1String(""));
                else
                    row.values_[i] = QByteArray();
                break;
            }
            if (row.pending_.empty())
                row.pending_.reserve(size_t(count - i));
            row.pending_.push_back({i, type == SQLITE_TEXT, bytes, n});
            sources.append(data);
            bytes += n;
            break;
        }
        default: break; // NULL
        }
    }
    if (row.pending_.empty())
        return row;
    row.bytes_.resize(bytes);
    char* out = row.bytes_.data();
    for (size_t i = 0; i < row.pending_.size(); ++i)
        memcpy(out + row.pending_[i].offset, sources[qsizetype(i)], size_t(row.pending_[i].size));
    return row;
}

const QVariant& CachedRow::at(int column) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->column != column)
            continue;
        const char* data = bytes_.constData() + it->offset;
        if (it->text)
            values_[column] = QString::fromUtf8(data, it->size);
        else
            values_[column] = QByteArray(data, it->size);
        *it = pending_.back();
        pending_.pop_back();
        if (pending_.empty())
            bytes_ = QByteArray();
        break;
    }
    return values_.at(column);
}

void CachedRow::set(int column, const QVariant& value) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->column == column) {
            *it = pending_.back();
            pending_.pop_back();
            break;
        }
    }
    if (pending_.empty())
        bytes_ = QByteArray();
    values_[column] = value;
}

CachedRow* RowCache::insert(qint64 key, CachedRow row) {
    if (auto it = rows_.find(key); it != rows_.end()) {
        it->second.row = std::move(row);
        touch(it->second);
        return &it->second.row;
    }
    if (rows_.size() >= capacity_ && oldest_) {
        const qint64 oldestKey = oldest_->key;
        unlink(*oldest_);
        rows_.erase(oldestKey);
    }
    Node& node = rows_[key];
    node.row = std::move(row);
    node.key = key;
    linkNewest(node);
    return &node.row;
}

void RowCache::remove(qint64 key) {
    auto it = rows_.find(key);
    if (it == rows_.end())
        return;
    unlink(it->second);
    rows_.erase(it);
}

void RowCache::clear() {
    rows_.clear();
    newest_ = oldest_ = nullptr;
}

void RowCache::unlink(Node& node) {
    (node.newer ? node.newer->older : newest_) = node.older;
    (node.older ? node.older->newer : oldest_) = node.newer;
    node.newer = node.older = nullptr;
}

void RowCache::linkNewest(Node& node) {
    node.older = newest_;
    node.newer = nullptr;
    (newest_ ? newest_->newer : oldest_) = &node;
    newest_ = &node;
}

} // namespace nuvra::store
