#pragma once

#include <QByteArray>

namespace nuvra::service {

// The pieces of a GIF file that every picture the service makes writes alike.

inline void appendLittle16(QByteArray& out, int value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Image data: the LZW minimum code size, then the packed codes in sub-blocks of at most 255 bytes,
// then the empty block that ends them.
inline QByteArray gifImageData(int minCodeSize, const QByteArray& codes) {
    QByteArray out;
    out.append(char(minCodeSize));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

} // namespace nuvra::service
