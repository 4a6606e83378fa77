/*
 * Decides whether a request was signed with the secrets of a known consumer and token, by
 * computing the signature again from the request and comparing. verify() drives the rest: it
 * parses the header, looks up the secrets, builds the base string and signs it. Consumers have to
 * be registered before their requests arrive, and the set of accepted nonces is the one piece of
 * state that verify() changes.
 */
#include "OAuthVerifier.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <algorithm>

namespace nuvra::service {

namespace {

constexpr qint64 kTimestampWindowSecs = 300;
constexpr qsizetype kMaxRememberedNonces = 50000;

OAuthCheck failure(int status, int code, const QString& message) {
    OAuthCheck check;
    check.httpStatus = status;
    check.errorCode = code;
    check.errorMessage = message;
    return check;
}

} // namespace

void OAuthVerifier::setConsumer(const QString& key, const QString& secret) {
    // Inserting a key that is already known replaces its secret.
    consumers_.insert(key, secret);
}

// Splits the header into decoded name and value pairs. *ok turns true just at the end, so a wrong
// scheme, an item without a name or a value without its quotes leaves it false with an empty list.
// Empty items, as after a trailing comma, are skipped.
ParamList OAuthVerifier::parseAuthorizationHeader(const QByteArray& header, bool* ok) {
    ParamList params;
    *ok = false;
    const QByteArray trimmed = header.trimmed();
    if (!trimmed.startsWith("OAuth "))
        return params;
    for (const QByteArray& piece : trimmed.mid(6).split(',')) {
        const QByteArray item = piece.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf('=');
        if (eq <= 0)
            return {};
        QByteArray value = item.mid(eq + 1).trimmed();
        if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
            return {};
        value = value.mid(1, value.size() - 2);
        const QString name = FormCodec::percentDecode(item.left(eq).trimmed(), false);
        // RFC 5849 keeps realm out of the signed parameters, so it is dropped here.
        if (name == QLatin1String("realm"))
            continue;
        params.append({name, FormCodec::percentDecode(value, false)});
    }
    *ok = true;
    return params;
}

QByteArray OAuthVerifier::baseUri(const HttpRequest& request) {
    QByteArray host = request.header("host").toLower();
    // The default port is not part of the signed address: "host:80" is signed as "host", while
    // "host:8080" stays whole.
    if (host.endsWith(":80"))
        host.chop(3);
    return "http://" + host + request.path;
}

// Names and values are encoded before the sort, because the order is defined on the encoded bytes.
// The joined string is then encoded as a whole, so a percent sign from the first pass is escaped
// once more, as the standard requires.
QByteArray OAuthVerifier::baseString(const QByteArray& method, const QByteArray& uri, const ParamList& params) {
    QList<QPair<QByteArray, QByteArray>> encoded;
    encoded.reserve(params.size());
    for (const auto& p : params)
        encoded.append({FormCodec::percentEncode(p.first), FormCodec::percentEncode(p.second)});
    std::sort(encoded.begin(), encoded.end()); // by name, then by value (RFC 5849 3.4.1.3.2)
    QByteArray normalized;
    for (const auto& p : encoded) {
        if (!normalized.isEmpty())
            normalized.append('&');
        normalized.append(p.first + '=' + p.second);
    }
    return method.toUpper() + '&' + FormCodec::percentEncode(QString::fromUtf8(uri)) + '&' +
           FormCodec::percentEncode(QString::fromLatin1(normalized));
}

QByteArray OAuthVerifier::sign(const QByteArray& base, const QString& consumerSecret, const QString& tokenSecret) {
    // The '&' stays even when there is no token secret, as in the request token step.
    const QByteArray key = FormCodec::percentEncode(consumerSecret) + '&' + FormCodec::percentEncode(tokenSecret);
    return QMessageAuthenticationCode::hash(base, key, QCryptographicHash::Sha1).toBase64();
}

// The checks run in a fixed order, and the first that fails decides the reply: header, required
// fields, consumer, timestamp, token, signature, nonce.
OAuthCheck OAuthVerifier::verify(const HttpRequest& request, const ParamList& requestParams, bool tokenRequired) {
    bool headerOk = false;
    const QByteArray header = request.header("authorization");
    const ParamList oauth = parseAuthorizationHeader(header, &headerOk);
    if (header.isEmpty() || !headerOk)
        return failure(400, 215, QStringLiteral("Bad Authentication data."));

    const QString consumerKey = FormCodec::value(oauth, QStringLiteral("oauth_consumer_key"));
    const QString signature = FormCodec::value(oauth, QStringLiteral("oauth_signature"));
    const QString method = FormCodec::value(oauth, QStringLiteral("oauth_signature_method"));
    const QString timestamp = FormCodec::value(oauth, QStringLiteral("oauth_timestamp"));
    const QString nonce = FormCodec::value(oauth, QStringLiteral("oauth_nonce"));
    const QString version = FormCodec::value(oauth, QStringLiteral("oauth_version"));
    const QString token = FormCodec::value(oauth, QStringLiteral("oauth_token"));

    if (consumerKey.isEmpty() || signature.isEmpty() || nonce.isEmpty() || timestamp.isEmpty() ||
        method != QLatin1String("HMAC-SHA1") || (!version.isNull() && version != QLatin1String("1.0")))
        return failure(401, 32, QStringLiteral("Could not authenticate you."));
    if (!consumers_.contains(consumerKey))
        return failure(401, 32, QStringLiteral("Could not authenticate you."));

    bool tsOk = false;
    const qint64 ts = timestamp.toLongLong(&tsOk);
    const qint64 now = clock_().toSecsSinceEpoch();
    // The window is inclusive in both directions: 300 seconds off passes, 301 does not.
    if (!tsOk || std::llabs(now - ts) > kTimestampWindowSecs)
        return failure(401, 135, QStringLiteral("Timestamp out of bounds."));

    QString tokenSecret;
    if (!token.isEmpty()) {
        // A token that was sent is looked up even when none is required; without a lookup function
        // it counts as unknown.
        const std::optional<QString> secret = tokenSecret_ ? tokenSecret_(token) : std::nullopt;
        if (!secret)
            return failure(401, 89, QStringLiteral("Invalid or expired token."));
        tokenSecret = *secret;
    } else if (tokenRequired) {
        return failure(401, 89, QStringLiteral("Invalid or expired token."));
    }

    ParamList signedParams = requestParams;
    // The signature cannot cover itself; the other header parameters join those of the request.
    for (const auto& p : oauth)
        if (p.first != QLatin1String("oauth_signature"))
            signedParams.append(p);
    const QByteArray base = baseString(request.method, baseUri(request), signedParams);
    const QByteArray expected = sign(base, consumers_.value(consumerKey), tokenSecret);
    if (expected != signature.toLatin1())
        return failure(401, 32, QStringLiteral("Could not authenticate you."));

    // The nonce is recorded after the signature has matched, so a request that fails earlier does
    // not use one up. It is remembered together with its consumer and timestamp.
    const QString nonceKey = consumerKey + QLatin1Char(':') + timestamp + QLatin1Char(':') + nonce;
    if (seenNonces_.contains(nonceKey))
        return failure(401, 32, QStringLiteral("Could not authenticate you."));
    // Emptying the whole set here keeps it at 50,001 entries at most.
    if (seenNonces_.size() > kMaxRememberedNonces)
        seenNonces_.clear();
    seenNonces_.insert(nonceKey);

    OAuthCheck check;
    check.ok = true;
    check.httpStatus = 200;
    check.errorCode = 0;
    check.errorMessage.clear();
    check.consumerKey = consumerKey;
    check.token = token;
    for (const auto& p : oauth)
        if (p.first != QLatin1String("oauth_signature"))
            check.oauthParams.append(p);
    return check;
}

} // namespace nuvra::service
