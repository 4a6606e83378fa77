#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace nuvra::api {

// SHA-1 as in FIPS 180-4: the 20-byte digest of `bytes`.
QByteArray sha1Digest(QByteArrayView bytes);

namespace HMAC {
// HMAC (RFC 2104) over SHA-1 with a 64-byte block: the 20-byte MAC of `message` under `key`.
QByteArray sha1(QByteArrayView key, QByteArrayView message);
} // namespace HMAC

} // namespace nuvra::api

// namespace HMAC
