/*
 * Computes SHA-1 digests and, on top of them, keyed MACs. sha1Digest pads a copy of the whole
 * input to full 64-byte blocks and feeds them in order to processBlock, which folds each one into
 * five 32-bit words. HMAC::sha1 runs sha1Digest twice, or three times when the key is longer than
 * a block. Nothing is kept between calls.
 */
#include "api/Sha1.h"

#include "api/Bytes.h"

#include <array>

namespace nuvra::api {

namespace {

constexpr qsizetype kBlockSize = 64;

// `bits` must lie between 1 and 31: with 0 the right shift would be by 32, which is undefined for
// a 32-bit value.
inline quint32 rotateLeft(quint32 value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

inline quint32 readBigEndian32(const uchar* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void processBlock(std::array<quint32, 5>& state, QByteArrayView block) {
    const auto* bytes = reinterpret_cast<const uchar*>(block.data());
    std::array<quint32, 80> w;
    for (int t = 0; t < 16; ++t)
        w[t] = readBigEndian32(bytes + 4 * t);
    for (int t = 16; t < 80; ++t)
        w[t] = rotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    quint32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int t = 0; t < 80; ++t) {
        quint32 f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const quint32 temp = rotateLeft(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    // Adding to the old state, not replacing it, makes each block's result depend on all the
    // blocks before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

} // namespace

QByteArray sha1Digest(QByteArrayView bytes) {
    QByteArray message;
    message.reserve(bytes.size() + 2 * kBlockSize);
    message.append(bytes);
    message.append(char(0x80));
    // Stops 8 bytes short of a block's end, where the length goes. A 3-byte input gets 0x80 and 52
    // zeros, then the length makes 64; a 56-byte input has passed that mark and grows to 128.
    while (message.size() % kBlockSize != 56)
        message.append('\0');
    message.append(bigEndianBytes(quint64(bytes.size()) * 8, 8));

    std::array<quint32, 5> state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    for (QByteArrayView block : BytesSequence(message, kBlockSize))
        processBlock(state, block);

    QByteArray digest;
    digest.reserve(20);
    for (quint32 word : state)
        digest.append(bigEndianBytes(word, 4));
    return digest;
}

QByteArray HMAC::sha1(QByteArrayView key, QByteArrayView message) {
    // A key of exactly 64 bytes is used as it is; a longer one shrinks to 20 bytes, so the padding
    // count below is never negative.
    QByteArray blockKey = key.size() > kBlockSize ? sha1Digest(key) : key.toByteArray();
    blockKey.append(QByteArray(kBlockSize - blockKey.size(), '\0'));

    QByteArray inner(kBlockSize, '\0');
    QByteArray outer(kBlockSize, '\0');
    for (qsizetype i = 0; i < kBlockSize; ++i) {
        inner[i] = char(blockKey[i] ^ 0x36);
        outer[i] = char(blockKey[i] ^ 0x5C);
    }
    inner.append(message);
    outer.append(sha1Digest(inner));
    return sha1Digest(outer);
}

} // namespace nuvra::api
