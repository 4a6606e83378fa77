/*
 * Checks the SHA-1 and HMAC-SHA1 functions against published vectors and against Qt's own
 * implementations, then the byte helpers declared beside them. Many lengths sit near the 64-byte
 * block edge, because padding and key handling change there.
 */
#include "api/Bytes.h"
#include "api/Sha1.h"

#include <QCryptographicHash>
#include <QList>
#include <QMessageAuthenticationCode>

#include <gtest/gtest.h>

using namespace nuvra::api;

namespace {

struct DigestCase {
    const char* name;
    QByteArray message;
    const char* digest;
};

TEST(Sha1, MatchesThePublishedExampleDigests) {
    // The 56-byte message needs a second block, as 56 + 1 marker byte + 8 length bytes is 65. One
    // million bytes fill exactly 15,625 blocks, which leaves the padding a block of its own.
    const DigestCase cases[] = {
        {"empty", QByteArray(), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"two blocks (56 bytes)", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"112 bytes",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {"one million a", QByteArray(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const DigestCase& c : cases)
        EXPECT_EQ(sha1Digest(c.message).toHex(), QByteArray(c.digest)) << c.name;
}

TEST(Sha1, AgreesWithAnIndependentHashAcrossThePaddingBoundaries) {
    // 55 bytes still fit one block with the length field, 56 need a second; 64 and 119/120 are the
    // next edges.
    for (int length : {0, 1, 54, 55, 56, 57, 63, 64, 65, 118, 119, 120, 127, 128, 129}) {
        // Since 7 shares no factor with 256, no byte value repeats within these lengths, so a
        // skipped or swapped byte changes the message. From i = 18, where 18 * 7 + 3 = 129, bytes
        // above 0x7F occur and would show a sign-extension error.
        QByteArray message;
        for (int i = 0; i < length; ++i)
            message.append(char(i * 7 + 3));
        EXPECT_EQ(sha1Digest(message), QCryptographicHash::hash(message, QCryptographicHash::Sha1))
            << "length " << length;
    }
}

struct MacCase {
    const char* name;
    QByteArray key;
    QByteArray message;
    const char* mac;
};

TEST(HmacSha1, MatchesRfc2202) {
    QByteArray key4;
    for (int i = 1; i <= 25; ++i)
        key4.append(char(i));
    // The 80-byte keys are longer than the 64-byte block, so HMAC replaces them by their 20-byte
    // hash. Case 5 compares all 20 bytes of the result, although its message speaks of truncation.
    const MacCase cases[] = {
        {"1", QByteArray(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"2", "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {"3", QByteArray(20, char(0xaa)), QByteArray(50, char(0xdd)), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {"4", key4, QByteArray(50, char(0xcd)), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {"5", QByteArray(20, 0x0c), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {"6 (80-byte key)", QByteArray(80, char(0xaa)), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {"7 (80-byte key)", QByteArray(80, char(0xaa)),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const MacCase& c : cases)
        EXPECT_EQ(HMAC::sha1(c.key, c.message).toHex(), QByteArray(c.mac)) << "RFC 2202 case " << c.name;
}

TEST(HmacSha1, KeyLengthsAroundTheBlockSizeAgreeWithAnIndependentMac) {
    // An empty key is 64 zero bytes; 64 bytes are used as they are; 65 are hashed first.
    for (int length : {0, 1, 63, 64, 65, 200}) {
        const QByteArray key(length, 'k');
        const QByteArray message("base string&with=signs");
        // Qt takes the message first and the key second, the reverse of HMAC::sha1.
        EXPECT_EQ(HMAC::sha1(key, message), QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1))
            << "key length " << length;
    }
    EXPECT_EQ(HMAC::sha1(QByteArray(), "x"), HMAC::sha1(QByteArray(64, '\0'), "x"));
}

TEST(BytesSequence, YieldsConsecutiveSlicesWithAShorterLastOne) {
    QList<QByteArray> slices;
    // Each slice is only a view, so it is copied to outlast its turn of the loop. Ten bytes by
    // four give 4, 4 and 2.
    for (QByteArrayView slice : BytesSequence("abcdefghij", 4))
        slices.append(slice.toByteArray());
    EXPECT_EQ(slices, (QList<QByteArray>{"abcd", "efgh", "ij"}));

    int count = 0;
    for ([[maybe_unused]] QByteArrayView slice : BytesSequence(QByteArrayView(), 64))
        ++count;
    EXPECT_EQ(count, 0);
}

TEST(BigEndianBytes, WritesTheLowBytesMostSignificantFirst) {
    EXPECT_EQ(bigEndianBytes(1, 8), QByteArray::fromHex("0000000000000001"));
    // When the width is smaller than the value, the high bytes, here 01 to 04, are dropped without
    // notice.
    EXPECT_EQ(bigEndianBytes(0x0102030405060708ull, 4), QByteArray::fromHex("05060708"));
    EXPECT_EQ(bigEndianBytes(0x0102030405060708ull, 8), QByteArray::fromHex("0102030405060708"));
    // When the width exceeds the 8 bytes of the integer, zeros fill the front. Code that shifts
    // must treat these places apart, as a shift by 64 bits or more is undefined in C++.
    EXPECT_EQ(bigEndianBytes(0xFFull, 10), QByteArray::fromHex("000000000000000000FF"));
    EXPECT_EQ(bigEndianBytes(0xFFull, 0), QByteArray());
}

} // namespace
