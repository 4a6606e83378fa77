#include "AnimatedGif.h"

#include "GifBytes.h"

#include <QList>

namespace nuvra::service {

namespace {

constexpr int kMinCodeSize = 2; // a palette of four colours
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kMaxCode = 4095;

int bitLength(int value) {
    int bits = 0;
    while (value > 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// LZW of `pixels` pixels of one colour. The k-th code after a clear code covers k pixels (the
// dictionary grows by one pixel of that colour each code), and is read with as many bits as the
// decoder's dictionary size then needs.
QByteArray plainColourFrameData(qint64 pixels, int colour) {
    QByteArray codes;
    quint32 bits = 0;
    int bitCount = 0;
    int k = 1; // the position of the next code after the last clear code
    const auto put = [&](int code) {
        const int width = k == 1 ? kMinCodeSize + 1 : std::min(12, bitLength(kClearCode + k));
        bits |= quint32(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            codes.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
        ++k;
    };
    put(kClearCode);
    k = 1;
    while (pixels > 0) {
        if (kClearCode + k + 1 > kMaxCode) {
            put(kClearCode);
            k = 1;
        }
        const int run = int(std::min<qint64>(pixels, k));
        put(run == 1 ? colour : kClearCode + run);
        pixels -= run;
    }
    put(kEndCode);
    if (bitCount > 0)
        codes.append(char(bits & 0xff));
    return gifImageData(kMinCodeSize, codes);
}

} // namespace

QByteArray onePlainColourAnimation(int width, int height, int frames) {
    QByteArray out("GIF89a");
    appendLittle16(out, width);
    appendLittle16(out, height);
    out.append(char(0x81)); // a global palette of four colours
    out.append(char(0));
    out.append(char(0));
    out.append(QByteArray::fromHex("e0245e1da1f217bf63ffad1f"));
    out.append(QByteArray::fromHex("21ff0b4e45545343415045322e300301000000")); // loop for ever
    QList<QByteArray> frameData;
    for (int colour = 0; colour < 4; ++colour)
        frameData.append(plainColourFrameData(qint64(width) * height, colour));
    for (int frame = 0; frame < frames; ++frame) {
        out.append(QByteArray::fromHex("21f904040a000000")); // 0.1 s a frame
        out.append(char(0x2c));
        appendLittle16(out, 0);
        appendLittle16(out, 0);
        appendLittle16(out, width);
        appendLittle16(out, height);
        out.append(char(0));
        out.append(frameData[frame % 4]);
    }
    out.append(char(0x3b));
    return out;
}

} // namespace nuvra::service
