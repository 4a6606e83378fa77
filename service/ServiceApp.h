#pragma once

#include "HttpTypes.h"
#include "OAuthVerifier.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>

namespace nuvra::service {

// The stand-in service: control endpoints, sign-in, media files and the REST API behind OAuth checks.
class ServiceApp {
public:
    explicit ServiceApp(QByteArray sampleJson);
    // idsFile: where the last id handed out is kept across runs (empty: nowhere).
    bool init(QString* error, const QString& idsFile = QString());
    HttpResponse handle(const HttpRequest& request);

private:
    struct Fault {
        QString route;
        QByteArray method;
        int status = 0;
        QString body;
        int delayMs = 0;
        int remaining = -1; // -1: forever
        QByteArray command; // media upload: only requests of this command (INIT, APPEND, ...)
        int errorCode = -1;
        QString errorMessage;
        QString redirect;           // answers a redirect (302 unless status is another 3xx) to this address
        qint64 bytes = 0;           // the size of a "huge" body
        int dripBytesPerSecond = 0; // the body goes out this slowly
        bool announceLength = true; // false: no Content-Length, the body ends when the connection closes
        qint64 rateLimitReset = 0;  // a 429's x-rate-limit-reset (seconds since 1970); 0: 900 s from now
    };
    // How a fault changes the sending of an answer, its own or the real one.
    struct FaultTransport {
        int delayMs = 0;
        bool truncate = false;
        int dripBytesPerSecond = 0;
        bool announceLength = true;
        bool repeat = false; // the real answer, its array three times over
    };
    struct RequestToken {
        QString token;
        QString secret;
        QString callback;
        QString verifier;
        QString userId;
    };

    HttpResponse dispatch(const HttpRequest& request, QJsonObject& logEntry);
    HttpResponse handleControl(const HttpRequest& request);
    HttpResponse handleMediaFile(const HttpRequest& request);
    // Media of direct messages: served only to a request signed by a known account.
    HttpResponse handleMessageMedia(const HttpRequest& request, QJsonObject& logEntry);
    HttpResponse addMessages(const QJsonObject& body);
    HttpResponse handleAuthorize(const HttpRequest& request);
    HttpResponse handleSignedRequest(const HttpRequest& request, QJsonObject& logEntry);
    HttpResponse handleOAuthStep(const QByteArray& path, const OAuthCheck& check, const ParamList& params);
    HttpResponse runRoute(RouteContext& context);
    std::optional<HttpResponse> applyFault(const HttpRequest& request, FaultTransport* transport);
    void resetState();

    QByteArray sample_;
    ServiceState state_;
    ServiceConfig config_;
    OAuthVerifier verifier_;
    QList<Route> routes_;
    QList<Fault> faults_;
    QJsonArray requests_;
    // The media files asked for (kept apart from the API's log, which the pictures would crowd).
    QJsonArray mediaRequests_;
    QHash<QString, RequestToken> requestTokens_;
    QString authorizingUserId_;
    bool denyAuthorization_ = false;
};

} // namespace nuvra::service
