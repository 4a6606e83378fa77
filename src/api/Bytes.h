#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <QtGlobal>

namespace nuvra::api {

// Consecutive slices of `chunkSize` bytes of `data`; the last one is shorter when the length is not
// a multiple of the chunk size, and empty data yields no slice.
class BytesSequence {
public:
    BytesSequence(QByteArrayView data, qsizetype chunkSize) : data_(data), chunkSize_(qMax<qsizetype>(1, chunkSize)) {}

    class Iterator {
    public:
        Iterator(QByteArrayView data, qsizetype chunkSize, qsizetype offset)
            : data_(data), chunkSize_(chunkSize), offset_(offset) {}
        QByteArrayView operator*() const { return data_.sliced(offset_, qMin(chunkSize_, data_.size() - offset_)); }
        Iterator& operator++() {
            offset_ += qMin(chunkSize_, data_.size() - offset_);
            return *this;
        }
        bool operator==(const Iterator& other) const { return offset_ == other.offset_; }

    private:
        QByteArrayView data_;
        qsizetype chunkSize_;
        qsizetype offset_;
    };

    Iterator begin() const { return Iterator(data_, chunkSize_, 0); }
    Iterator end() const { return Iterator(data_, chunkSize_, data_.size()); }

private:
    QByteArrayView data_;
    qsizetype chunkSize_;
};

// `value` written big-endian into `count` bytes: the low min(count, 8) bytes of the value, with zero
// bytes in front when count is larger than 8.
QByteArray bigEndianBytes(quint64 value, qsizetype count);

} // namespace nuvra::api
