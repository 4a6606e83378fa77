/*
 * Fills the array from its last byte backwards: 0x0102 in 4 bytes gives 00 00 01 02.
 */
#include "api/Bytes.h"

namespace nuvra::api {

QByteArray bigEndianBytes(quint64 value, qsizetype count) {
    QByteArray bytes(qMax<qsizetype>(0, count), '\0');
    // Stops at 8 bytes, as shifting a 64-bit value by 64 is undefined.
    for (qsizetype i = 0; i < qMin<qsizetype>(count, 8); ++i)
        bytes[count - 1 - i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace nuvra::api
