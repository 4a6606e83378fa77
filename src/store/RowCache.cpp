/*
 * Packs a statement's row into one block of memory, turns its columns into values on demand, and
 * keeps such rows in a map with a limit on their number. The map's nodes also form a doubly linked
 * list from newest_ to oldest_, which tells insert what to put out when the cache is full. Every
 * node in the map must be in that list and the other way round, so each change to one goes with a
 * change to the other.
 */
#include "store/RowCache.h"

#include <QString>
#include <QVarLengthArray>

#include <cstring>

namespace nuvra::store {

CachedRow CachedRow::read(sqlite3_stmt* s, int first, int count) {
    CachedRow row;
    row.count_ = count;
    // Texts are taken as their bytes (sqlite3_value_blob): asking for them as text would make
    // SQLite copy each one to end it with a NUL. The statement's values are read through
    // sqlite3_value, one call a column instead of one for its type and more for its content.
    QVarLengthArray<Slot, 32> slotsRead(count);
    QVarLengthArray<Kind, 32> kinds(count);
    // These pointers belong to SQLite and hold only while the statement stays on this row, so the
    // bytes are copied before returning.
    QVarLengthArray<const char*, 32> sources(count);
    quint32 bytes = 0;
    for (int i = 0; i < count; ++i) {
        sqlite3_value* value = sqlite3_column_value(s, first + i);
        const int type = sqlite3_value_type(value);
        slotsRead[i].integer = 0;
        switch (type) {
        case SQLITE_INTEGER:
            kinds[i] = Integer;
            slotsRead[i].integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            kinds[i] = Real;
            slotsRead[i].real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = type == SQLITE_TEXT;
            const char* data = static_cast<const char*>(sqlite3_value_blob(value));
            const int n = sqlite3_value_bytes(value);
            // SQLite gives no pointer for empty data; an empty text is not a null one.
            if (n <= 0 || !data) {
                kinds[i] = text ? EmptyText : EmptyData;
                break;
            }
            kinds[i] = text ? Text : Data;
            // Offsets count from the start of the bytes, not of the block: texts of 5 and 3 bytes
            // get offsets 0 and 5.
            slotsRead[i].bytes = {bytes, quint32(n)};
            sources[i] = data;
            bytes += quint32(n);
            break;
        }
        default: kinds[i] = Null; break;
        }
    }
    // With 8-byte slots, three columns and one 5-byte text take 24 + 3 + 5 = 32 bytes. Slots come
    // first because they need alignment; the one-byte kinds do not.
    row.block_.reset(new char[bytesStart(count) + bytes]);
    memcpy(row.slotArray(), slotsRead.constData(), sizeof(Slot) * size_t(count));
    memcpy(row.kindArray(), kinds.constData(), size_t(count));
    char* out = row.block_.get() + bytesStart(count);
    for (int i = 0; i < count; ++i)
        if (kinds[i] == Text || kinds[i] == Data)
            memcpy(out + slotsRead[i].bytes.offset, sources[i], slotsRead[i].bytes.size);
    return row;
}

QVariant CachedRow::at(int column) {
    const Slot& slot = slotArray()[column];
    switch (kindArray()[column]) {
    case Null: return QVariant();
    case Integer: return qlonglong(slot.integer);
    case Real: return slot.real;
    case EmptyText: return QString(QLatin1String(""));
    case EmptyData: return QByteArray();
    case Value: return values_[slot.bytes.offset];
    case Text: {
        QVariant value = QString::fromUtf8(bytes() + slot.bytes.offset, qsizetype(slot.bytes.size));
        // keep overwrites the slot that says where the bytes lie, so the value is built before
        // this call.
        keep(column, value);
        return value;
    }
    case Data: {
        QVariant value = QByteArray(bytes() + slot.bytes.offset, qsizetype(slot.bytes.size));
        keep(column, value);
        return value;
    }
    }
    return QVariant();
}

void CachedRow::set(int column, const QVariant& value) {
    // A column that already has a value reuses its place, so repeated writes do not grow values_.
    if (kindArray()[column] == Value)
        values_[slotArray()[column].bytes.offset] = value;
    else
        keep(column, value);
}

// Runs at most once per column, since both callers skip this for a column of kind Value. With two
// values held, the slot gets index 2; the column's old bytes stay unused in the block.
void CachedRow::keep(int column, QVariant value) {
    slotArray()[column].bytes = {quint32(values_.size()), 0};
    kindArray()[column] = Value;
    values_.push_back(std::move(value));
}

CachedRow* RowCache::insert(qint64 key, CachedRow row) {
    if (auto it = rows_.find(key); it != rows_.end()) {
        it->second.row = std::move(row);
        touch(it->second);
        return &it->second.row;
    }
    if (rows_.size() >= capacity_ && oldest_) {
        // Taken before unlink, which moves oldest_ on to the next node.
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
    // The nodes are gone, so both ends must be reset or the next insert would link to freed
    // memory.
    newest_ = oldest_ = nullptr;
}

// A node with no newer neighbour is newest_ itself, and one with no older neighbour is oldest_, so
// at an end the list's own pointer is moved instead of a neighbour's. The node must be in the
// list.
void RowCache::unlink(Node& node) {
    (node.newer ? node.newer->older : newest_) = node.older;
    (node.older ? node.older->newer : oldest_) = node.newer;
    node.newer = node.older = nullptr;
}

// In an empty list the node becomes both newest_ and oldest_. The node must not be linked already.
void RowCache::linkNewest(Node& node) {
    node.older = newest_;
    node.newer = nullptr;
    (newest_ ? newest_->newer : oldest_) = &node;
    newest_ = &node;
}

} // namespace nuvra::store
