#pragma once

#include "api/HTTPMethodType.h"
#include "api/QueryEncoding.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace nuvra::api {

// A user's OAuth token, as the service's token replies give it.
struct OAuthAccessToken {
    QString key;    // sent as "oauth_token"
    QString secret; // second half of the signing key
    std::optional<QString> verifier;
    std::optional<QString> screenName;
    std::optional<QString> userID;

    // Reads a reply of the form oauth_token=...&oauth_token_secret=...&user_id=...&screen_name=...
    // No token when "oauth_token" or "oauth_token_secret" is missing.
    static std::optional<OAuthAccessToken> fromQueryString(const QString& queryString);

    friend bool operator==(const OAuthAccessToken&, const OAuthAccessToken&) = default;
};

// The user credential an OAuthClient signs with.
struct Credential {
    std::optional<OAuthAccessToken> accessToken;
};

// What makes one Authorization header unique: the time and a fresh nonce.
struct OAuthStamp {
    qint64 timestamp = 0; // seconds since 1970-01-01 UTC
    QString nonce;        // upper-case UUID text

    static OAuthStamp now();
};

// OAuth 1.0a signing with HMAC-SHA1 (RFC 5849): pure functions of the consumer credentials,
// the user token and the request.
namespace OAuthSigner {

// The "oauth_signature" value: base64 of HMAC-SHA1 over the signature base string, keyed with the
// encoded consumer secret, "&" and the encoded token secret (empty without a token).
// `parameters` are the ones to sign, OAuth parameters included.
QString buildSignature(HTTPMethodType method, const QUrl& url, const Parameters& parameters,
                       const QString& consumerSecret, const std::optional<OAuthAccessToken>& token);

// The signature base string: method, "&", the encoded URL, "&", the encoded sorted parameter string.
QString signatureBaseString(HTTPMethodType method, const QUrl& url, const Parameters& parameters);

// The "Authorization" header value ("OAuth " and the sorted, quoted OAuth parameters). Request
// parameters whose name begins with "oauth_" join the OAuth parameters (a caller's "oauth_token"
// replaces the token's key). An upload signs the OAuth parameters only.
QString buildAuthorizationHeader(HTTPMethodType method, const QUrl& url, const Parameters& parameters, bool upload,
                                 const QString& consumerKey, const QString& consumerSecret,
                                 const std::optional<OAuthAccessToken>& token,
                                 const OAuthStamp& stamp = OAuthStamp::now());

} // namespace OAuthSigner

} // namespace nuvra::api

// namespace OAuthSigner
