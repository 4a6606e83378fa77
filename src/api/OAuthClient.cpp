#include "api/OAuthClient.h"

#include "api/ApiSettings.h"
#include "api/HTTPRequest.h"
#include "api/RequestTaskState.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/TlsWarmUp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace nuvra::api {

struct OAuthClient::Prepared {
    HTTPRequest::URLRequest request;
    Success success;
    Failure failure;
};

namespace {

const char* const kRefusedRedirect = "nuvraRefusedRedirect";

Parameters withTweetMode(const Parameters& parameters) {
    return Query::merged(parameters, Parameters{{QStringLiteral("tweet_mode"), QStringLiteral("extended")}});
}

QUrl resolve(const QString& path, TwitterURL base) {
    return baseAddress(base, ApiSettings::current()).resolved(QUrl(path));
}

// Errors that the network layer reports for a reply whose HTTP status says what went wrong; the
// others (connection, TLS, time-out, cancellation, proxy) are network-level failures.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::NoError || int(error) >= int(QNetworkReply::ContentAccessDenied);
}

HTTPResponse responseOf(QNetworkReply* reply) {
    HTTPResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply->url();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    return response;
}

// The one response check of every request: exactly one of the closures is called.
void checkResponse(QNetworkReply* reply, const OAuthClient::Success& success, const OAuthClient::Failure& failure) {
    if (reply->property(kRefusedRedirect).toBool()) {
        if (failure)
            failure(RequestError::refused(QStringLiteral("Refused an insecure redirect")));
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!isHttpStatusError(reply->error()) || (reply->error() != QNetworkReply::NoError && !status.isValid())) {
        if (failure)
            failure(RequestError::network(reply->error(), reply->errorString()));
        return;
    }
    const QByteArray data = reply->readAll();
    if (!status.isValid()) {
        if (failure)
            failure(
                TwitterError(QStringLiteral("Invalid server response"), TwitterError::ErrorKind::malformedResponse()));
        return;
    }
    const HTTPResponse response = responseOf(reply);
    if (response.statusCode < 400) {
        if (success)
            success(data, response);
        return;
    }
    const auto serviceError = HTTPRequest::parseServiceError(data);
    TwitterError error(HTTPRequest::statusDescription(response.statusCode, QString::fromUtf8(data)),
                       TwitterError::ErrorKind::urlResponseError(response.statusCode, response.headers,
                                                                 serviceError ? serviceError->first : 0,
                                                                 serviceError ? serviceError->second : std::nullopt));
    if (failure)
        failure(error);
}

} // namespace

OAuthClient::OAuthClient(QString consumerKey, QString consumerSecret)
    : consumerKey_(std::move(consumerKey)), consumerSecret_(std::move(consumerSecret)) {}

OAuthClient::OAuthClient(QString consumerKey, QString consumerSecret, QString accessToken, QString accessTokenSecret)
    : OAuthClient(std::move(consumerKey), std::move(consumerSecret)) {
    credential_ = Credential{OAuthAccessToken{std::move(accessToken), std::move(accessTokenSecret), {}, {}, {}}};
}

OAuthClient::~OAuthClient() {
    if (manager_)
        manager_->deleteLater();
}

std::optional<Credential> OAuthClient::credential() const {
    QMutexLocker lock(&credentialMutex_);
    return credential_;
}

void OAuthClient::setCredential(std::optional<Credential> credential) {
    QMutexLocker lock(&credentialMutex_);
    credential_ = std::move(credential);
}

QString OAuthClient::buildAuthorizationHeader(HTTPMethodType method, const QUrl& url, const Parameters& parameters,
                                              bool upload) const {
    const auto current = credential();
    return OAuthSigner::buildAuthorizationHeader(method, url, parameters, upload, consumerKey_, consumerSecret_,
                                                 current ? current->accessToken : std::nullopt);
}

void OAuthClient::refuseRequests(const QString& reason) {
    QMutexLocker lock(&credentialMutex_);
    refusal_ = reason;
}

bool OAuthClient::isAllowedAddress(const QUrl& url) {
    return platform::isAllowedNetworkAddress(url);
}

RequestTask OAuthClient::signedGet(const QString& path, TwitterURL base, const Parameters& parameters, Success success,
                                   Failure failure, const std::optional<OAuthAccessToken>& signingToken) {
    const QUrl url = resolve(path, base);
    const Parameters sending = withTweetMode(parameters);
    HTTPRequest request(url, HTTPMethodType::GET, sending);
    const auto current = credential();
    const auto token = signingToken ? signingToken : (current ? current->accessToken : std::nullopt);
    request.headers.insert("Authorization",
                           OAuthSigner::buildAuthorizationHeader(HTTPMethodType::GET, url, sending, false, consumerKey_,
                                                                 consumerSecret_, token)
                               .toLatin1());
    return start(
        std::make_shared<Prepared>(Prepared{request.makeURLRequest(), std::move(success), std::move(failure)}));
}

RequestTask OAuthClient::signedPost(const QString& path, TwitterURL base, const Parameters& parameters, Success success,
                                    Failure failure, const std::optional<OAuthAccessToken>& signingToken) {
    const QUrl url = resolve(path, base);
    Parameters sending = withTweetMode(parameters);

    std::optional<HTTPRequest::DataUpload> upload;
    const auto media = sending.constFind(QStringLiteral("media"));
    if (media != sending.constEnd() && media->typeId() == QMetaType::QByteArray) {
        const QVariant name = sending.value(QStringLiteral("media_name"));
        upload = HTTPRequest::DataUpload{
            media->toByteArray(), QStringLiteral("media"), QStringLiteral("application/octet-stream"),
            name.typeId() == QMetaType::QString ? name.toString() : QStringLiteral("media.jpg")};
        sending.remove(QStringLiteral("media_name"));
        sending.remove(QStringLiteral("media"));
    }
    std::optional<QVariantMap> jsonBody;
    const auto json = sending.constFind(QStringLiteral("json-body"));
    if (json != sending.constEnd() && json->typeId() == QMetaType::QVariantMap) {
        jsonBody = json->toMap();
        sending.remove(QStringLiteral("json-body"));
        sending.remove(QStringLiteral("tweet_mode"));
    }

    HTTPRequest request(url, HTTPMethodType::POST, sending);
    const auto current = credential();
    const auto token = signingToken ? signingToken : (current ? current->accessToken : std::nullopt);
    request.headers.insert("Authorization",
                           OAuthSigner::buildAuthorizationHeader(HTTPMethodType::POST, url, sending, upload.has_value(),
                                                                 consumerKey_, consumerSecret_, token)
                               .toLatin1());
    request.encodeParameters = !upload;
    if (upload)
        request.uploadData.append(*upload);
    if (jsonBody)
        request.setJSONBody(*jsonBody);
    return start(
        std::make_shared<Prepared>(Prepared{request.makeURLRequest(), std::move(success), std::move(failure)}));
}

RequestTask OAuthClient::start(std::shared_ptr<Prepared> prepared) {
    auto state = std::make_shared<RequestTask::State>();
    // Always through the event loop, so no closure runs inside the caller's call. A secure request
    // waits for the TLS backend's load on its worker, which making it would otherwise do here.
    platform::runOnMain([self = shared_from_this(), prepared, state] {
        if (prepared->request.request.url().scheme() == QLatin1String("https"))
            platform::afterTlsWarmUp([self, prepared, state] { self->send(prepared, state); });
        else
            self->send(prepared, state);
    });
    return RequestTask(state);
}

void OAuthClient::send(const std::shared_ptr<Prepared>& prepared, const std::shared_ptr<RequestTask::State>& state) {
    {
        QMutexLocker lock(&state->mutex);
        if (state->cancelled) {
            lock.unlock();
            if (prepared->failure)
                prepared->failure(RequestError::cancelled());
            return;
        }
    }
    std::optional<QString> refusal;
    {
        QMutexLocker lock(&credentialMutex_);
        refusal = refusal_;
    }
    if (refusal) {
        if (prepared->failure)
            prepared->failure(RequestError::refused(*refusal));
        return;
    }
    QNetworkRequest& request = prepared->request.request;
    request.setTransferTimeout(int(ApiSettings::current().requestTimeout * 1000.0));
    if (!isAllowedAddress(request.url())) {
        if (prepared->failure)
            prepared->failure(
                RequestError::refused(QStringLiteral("Refused to send a request over an insecure connection")));
        return;
    }
    QNetworkReply* reply =
        prepared->request.verb == "GET"
            ? networkManager()->get(request)
            : networkManager()->sendCustomRequest(request, prepared->request.verb, prepared->request.body);
    {
        QMutexLocker lock(&state->mutex);
        state->reply = reply;
    }
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (isAllowedAddress(target)) {
            emit reply->redirectAllowed();
        } else {
            reply->setProperty(kRefusedRedirect, true);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [self = shared_from_this(), reply, prepared, state] {
        reply->deleteLater();
        // The network layer ends a request that runs out of time as if it had been cancelled;
        // only the caller cancels, so anything else is a time-out.
        if (reply->error() == QNetworkReply::OperationCanceledError && !reply->property(kRefusedRedirect).toBool()) {
            QMutexLocker lock(&state->mutex);
            if (!state->cancelled) {
                lock.unlock();
                if (prepared->failure)
                    prepared->failure(RequestError::timedOut());
                return;
            }
        }
        checkResponse(reply, prepared->success, prepared->failure);
    });
}

QNetworkAccessManager* OAuthClient::networkManager() {
    platform::assertMainThread("OAuthClient::networkManager");
    if (!manager_) {
        manager_ = new QNetworkAccessManager();
        manager_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        manager_->setStrictTransportSecurityEnabled(true);
    }
    return manager_;
}

} // namespace nuvra::api
