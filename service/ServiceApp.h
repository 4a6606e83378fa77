#pragma once

#include "HttpTypes.h"
#include "OAuthVerifier.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>

// The stand-in service: control endpoints, sign-in, media files and the REST API behind OAuth checks.
class ServiceApp {
public:
    explicit ServiceApp(QByteArray sampleJson);
    bool init(QString* error);
    HttpResponse handle(const HttpRequest& request);

private:
    struct Fault {
        QString route;
        QByteArray method;
        int status = 0;
        QString body;
        int delayMs = 0;
        int remaining = -1;  // -1: forever
        int errorCode = -1;
        QString errorMessage;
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
    HttpResponse handleAuthorize(const HttpRequest& request);
    HttpResponse handleSignedRequest(const HttpRequest& request, QJsonObject& logEntry);
    HttpResponse handleOAuthStep(const QByteArray& path, const OAuthCheck& check, const ParamList& params);
    HttpResponse runRoute(RouteContext& context);
    std::optional<HttpResponse> applyFault(const HttpRequest& request, int* delayMs, bool* truncate);
    void resetState();

    QByteArray m_sample;
    ServiceState m_state;
    ServiceConfig m_config;
    OAuthVerifier m_verifier;
    QList<Route> m_routes;
    QList<Fault> m_faults;
    QJsonArray m_requests;
    QHash<QString, RequestToken> m_requestTokens;
    QString m_authorizingUserId;
    bool m_denyAuthorization = false;
};
