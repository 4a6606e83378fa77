/*
 * Turns a request and its credentials into the value of an OAuth 1.0a Authorization header. The
 * header builder gathers the "oauth_" fields, adds the request's own parameters to the set to be
 * signed where they count, and sends that set through the base string and the HMAC; the resulting
 * signature joins the fields last. The signed text and the header take their pairs from the same
 * sorting and encoding helper, so both spell a value alike. Nothing is kept between calls: time
 * and nonce arrive in the stamp, so equal inputs give an equal header.
 */
#include "api/OAuthSigner.h"

#include "api/Sha1.h"
#include "api/StringHelpers.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace nuvra::api {

std::optional<OAuthAccessToken> OAuthAccessToken::fromQueryString(const QString& queryString) {
    const auto values = queryParameters(queryString);
    const auto key = values.constFind(QStringLiteral("oauth_token"));
    const auto secret = values.constFind(QStringLiteral("oauth_token_secret"));
    // Both names must be present, since the key goes into the header and the secret into the
    // signing key; the names read further down are optional.
    if (key == values.constEnd() || secret == values.constEnd())
        return std::nullopt;
    OAuthAccessToken token;
    token.key = key.value();
    token.secret = secret.value();
    if (auto it = values.constFind(QStringLiteral("screen_name")); it != values.constEnd())
        token.screenName = it.value();
    if (auto it = values.constFind(QStringLiteral("user_id")); it != values.constEnd())
        token.userID = it.value();
    return token;
}

OAuthStamp OAuthStamp::now() {
    OAuthStamp stamp;
    stamp.timestamp = QDateTime::currentSecsSinceEpoch();
    // A random UUID keeps two headers made within the same second apart.
    stamp.nonce = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return stamp;
}

namespace OAuthSigner {

namespace {

// The encoded name=value pairs, sorted as whole texts (byte order: they are ASCII).
QStringList sortedEncodedPairs(const Parameters& parameters) {
    QStringList pairs;
    pairs.reserve(parameters.size());
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        pairs.append(Query::percentEncoded(it.key()) + QLatin1Char('=') +
                     Query::percentEncoded(Query::parameterText(it.value())));
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

QString signatureBaseString(HTTPMethodType method, const QUrl& url, const Parameters& parameters) {
    const QString parameterString = sortedEncodedPairs(parameters).join(QLatin1Char('&'));
    // The pairs are already encoded and are encoded again here as one text: a value "a b" is
    // "a%20b" in its pair and "a%2520b" in the base string, and the "=" and "&" between pairs
    // become "%3D" and "%26".
    return methodName(method) + QLatin1Char('&') + Query::percentEncoded(url.toString(QUrl::FullyEncoded)) +
           QLatin1Char('&') + Query::percentEncoded(parameterString);
}

QString buildSignature(HTTPMethodType method, const QUrl& url, const Parameters& parameters,
                       const QString& consumerSecret, const std::optional<OAuthAccessToken>& token) {
    // Encoding turns a "&" inside a secret into "%26", so the one that joins the halves is the
    // only one in the key. It stays even when there is no token.
    const QString signingKey = Query::percentEncoded(consumerSecret) + QLatin1Char('&') +
                               (token ? Query::percentEncoded(token->secret) : QString());
    const QByteArray mac = HMAC::sha1(signingKey.toUtf8(), signatureBaseString(method, url, parameters).toUtf8());
    return QString::fromLatin1(mac.toBase64());
}

QString buildAuthorizationHeader(HTTPMethodType method, const QUrl& url, const Parameters& parameters, bool upload,
                                 const QString& consumerKey, const QString& consumerSecret,
                                 const std::optional<OAuthAccessToken>& token, const OAuthStamp& stamp) {
    Parameters oauth;
    oauth.insert(QStringLiteral("oauth_version"), QStringLiteral("1.0"));
    oauth.insert(QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1"));
    oauth.insert(QStringLiteral("oauth_consumer_key"), consumerKey);
    oauth.insert(QStringLiteral("oauth_timestamp"), QString::number(stamp.timestamp));
    oauth.insert(QStringLiteral("oauth_nonce"), stamp.nonce);
    if (token)
        oauth.insert(QStringLiteral("oauth_token"), token->key);
    // Runs after the fixed fields are set, because insert replaces: a caller's value wins over the
    // one put in above.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("oauth_")))
            oauth.insert(it.key(), it.value());

    // Copied before the signature is inserted, as a signature cannot cover itself. A multipart
    // body is not form-encoded, so its parameters stay out of the signed set.
    const Parameters toSign = upload ? oauth : Query::merged(oauth, parameters);
    oauth.insert(QStringLiteral("oauth_signature"), buildSignature(method, url, toSign, consumerSecret, token));

    QStringList fields;
    for (const QString& pair : sortedEncodedPairs(oauth)) {
        // An "=" within a name or value is "%3D" by now, such as the padding of the base64
        // signature, so each pair splits into exactly two parts, even when the value is empty.
        const QStringList parts = pair.split(QLatin1Char('='));
        if (parts.size() == 2)
            fields.append(parts[0] + QStringLiteral("=\"") + parts[1] + QLatin1Char('"'));
    }
    return QStringLiteral("OAuth ") + fields.join(QStringLiteral(", "));
}

} // namespace OAuthSigner

} // namespace nuvra::api

// namespace OAuthSigner
