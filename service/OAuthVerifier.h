#pragma once

#include "FormCodec.h"
#include "HttpTypes.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <functional>
#include <optional>

namespace nuvra::service {

// The outcome of checking one request's OAuth 1.0a signature.
struct OAuthCheck {
    bool ok = false;
    int httpStatus = 401;
    int errorCode = 32;
    QString errorMessage = QStringLiteral("Could not authenticate you.");
    QString consumerKey;
    QString token;         // "oauth_token" of the request, empty when none
    ParamList oauthParams; // the protocol parameters of the header, "oauth_signature" left out
};

// Checks RFC 5849 HMAC-SHA1 signatures on its own, with Qt's HMAC, independent of any client code.
class OAuthVerifier {
public:
    using SecretLookup = std::function<std::optional<QString>(const QString& token)>;

    void setConsumer(const QString& key, const QString& secret);
    void setTokenLookup(SecretLookup lookup) { tokenSecret_ = std::move(lookup); }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    void reset() { seenNonces_.clear(); }

    // `requestParams` are the decoded query parameters plus, for a form-encoded body, its parameters.
    // With `tokenRequired` false a request without "oauth_token" is accepted (request token step).
    OAuthCheck verify(const HttpRequest& request, const ParamList& requestParams, bool tokenRequired);

    static ParamList parseAuthorizationHeader(const QByteArray& header, bool* ok);
    static QByteArray baseString(const QByteArray& method, const QByteArray& baseUri, const ParamList& params);
    static QByteArray sign(const QByteArray& baseString, const QString& consumerSecret, const QString& tokenSecret);
    static QByteArray baseUri(const HttpRequest& request);

private:
    QHash<QString, QString> consumers_;
    SecretLookup tokenSecret_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTimeUtc(); };
    QSet<QString> seenNonces_;
};

} // namespace nuvra::service
