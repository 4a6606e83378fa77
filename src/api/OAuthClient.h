#pragma once

#include "api/HTTPMethodType.h"
#include "api/HTTPResponse.h"
#include "api/OAuthSigner.h"
#include "api/QueryEncoding.h"
#include "api/RateLimits.h"
#include "api/RequestError.h"
#include "api/RequestTask.h"
#include "api/TwitterURL.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nuvra::platform {
class HttpExchange;
} // namespace nuvra::platform

namespace nuvra::api {

// The signed transport: builds every request to the service, signs it with OAuth 1.0a and sends
// it over HTTP/1.1 (platform::HttpExchange) on the main thread. Requests may be started from any
// thread; every completion runs on the main thread.
//
// Only HTTPS is spoken, except to loopback hosts (a local stand-in of the service); TLS errors
// always fail the request. A redirect is followed only within the request's origin (scheme, host
// and port), signed again for its address; one to another origin fails the request, and nothing
// is sent there. Every request ends: by ApiSettings' deadline from its start at the latest (a
// time-out), and an answer longer than ApiSettings::maxReplyBytes (the body of an error or a
// redirect: maxErrorReplyBytes) fails it unread, whatever its status. A 429 that names its reset
// keeps the endpoint waiting (RateLimits): until then its requests fail at once, unsent, with that
// answer. Always held by a shared pointer: a request keeps its client alive.
class OAuthClient : public std::enable_shared_from_this<OAuthClient> {
public:
    using Success = std::function<void(const QByteArray& data, const HTTPResponse& response)>;
    using Failure = std::function<void(const RequestError& error)>;

    OAuthClient(QString consumerKey, QString consumerSecret);
    OAuthClient(QString consumerKey, QString consumerSecret, QString accessToken, QString accessTokenSecret);
    ~OAuthClient();
    OAuthClient(const OAuthClient&) = delete;
    OAuthClient& operator=(const OAuthClient&) = delete;

    const QString& consumerKey() const { return consumerKey_; }

    std::optional<Credential> credential() const;
    void setCredential(std::optional<Credential> credential);

    // A request's parameters get "tweet_mode" = "extended". `signingToken` replaces the
    // credential's token for this one request (the sign-in's request token).
    RequestTask signedGet(const QString& path, TwitterURL base, const Parameters& parameters, Success success,
                          Failure failure, const std::optional<OAuthAccessToken>& signingToken = std::nullopt);
    // A byte-array "media" parameter becomes a multipart file part named by "media_name"; a map under
    // "json-body" becomes the JSON body.
    RequestTask signedPost(const QString& path, TwitterURL base, const Parameters& parameters, Success success,
                           Failure failure, const std::optional<OAuthAccessToken>& signingToken = std::nullopt);

    // The header value for a request of this client (also used by image loaders for protected media).
    QString buildAuthorizationHeader(HTTPMethodType method, const QUrl& url, const Parameters& parameters,
                                     bool upload) const;

    // Whether a request may go to this address: HTTPS, or plain HTTP to a loopback host.
    static bool isAllowedAddress(const QUrl& url);

    // From now on every request fails with a signed-out refusal naming the reason, and none is sent
    // (a client of an account whose credentials cannot be read, or whose session has ended).
    void refuseRequests(const QString& reason);

private:
    struct Prepared;
    struct Flight;
    RequestTask start(std::shared_ptr<Prepared> prepared);
    void send(const std::shared_ptr<Prepared>& prepared, const std::shared_ptr<RequestTask::State>& state);
    void sendHop(const std::shared_ptr<Flight>& flight);
    void finishHop(const std::shared_ptr<Flight>& flight, platform::HttpExchange* exchange);
    void followRedirect(const std::shared_ptr<Flight>& flight, int status, const QUrl& target);
    QByteArray authorization(const Prepared& prepared, HTTPMethodType method, const QUrl& url,
                             const Parameters& parameters) const;

    const QString consumerKey_;
    const QString consumerSecret_;
    mutable QMutex credentialMutex_;
    std::optional<Credential> credential_;
    std::optional<QString> refusal_; // guarded by credentialMutex_
    RateLimits rateLimits_;
};

} // namespace nuvra::api
