/*
 * Signs HTTP requests with OAuth and carries each one to its success or failure closure. signedGet
 * and signedPost build and sign the request, start queues it, and send decides whether it may go
 * out before creating a Flight, the state its hops share. sendHop and finishHop then alternate,
 * with followRedirect signing again between them, until an answer or an error ends the flight.
 * Rate limits recorded from error answers are consulted before later requests leave.
 */
#include "api/OAuthClient.h"

#include "api/ApiSettings.h"
#include "api/HTTPRequest.h"
#include "api/RequestTaskState.h"
#include "platform/HttpExchange.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/Scheduler.h"
#include "platform/TlsWarmUp.h"

#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

namespace nuvra::api {

// Everything needed to send a request and to sign it again later. The token is fixed when the
// request is made, so a setCredential during the flight does not change how its redirects are
// signed.
struct OAuthClient::Prepared {
    HTTPRequest::URLRequest request;
    Success success;
    Failure failure;
    // What signs the request again for the address of a redirect.
    HTTPMethodType method = HTTPMethodType::GET;
    Parameters signedParameters; // as signed for the first address (a GET's are in its query)
    bool upload = false;         // a multipart body: only the OAuth parameters are signed
    std::optional<OAuthAccessToken> token;
};

// One request on its way, across the redirects it follows.
struct OAuthClient::Flight {
    std::shared_ptr<OAuthClient> client;
    std::shared_ptr<Prepared> prepared;
    std::shared_ptr<RequestTask::State> state;
    QNetworkRequest request; // the current hop's
    QByteArray verb;
    QByteArray body;
    QPointer<platform::HttpExchange> reply; // the current hop's
    platform::HttpExchange::Bounds bounds;
    int redirects = 0;
    bool timedOut = false;
    QTimer deadline; // from the start, across the hops
};

namespace {

constexpr int kMaxRedirects = 5;

Parameters withTweetMode(const Parameters& parameters) {
    return Query::merged(parameters, Parameters{{QStringLiteral("tweet_mode"), QStringLiteral("extended")}});
}

// Follows the usual URL rules: with a base path of /1.1/, "a.json" gives /1.1/a.json but "/a.json"
// gives /a.json. A base path of /1.1 without the last slash would lose that segment.
QUrl resolve(const QString& path, TwitterURL base) {
    return baseAddress(base, ApiSettings::current()).resolved(QUrl(path));
}

HTTPResponse responseOf(const platform::HttpExchange& exchange) {
    HTTPResponse response;
    response.statusCode = exchange.statusCode();
    response.url = exchange.url();
    for (const auto& pair : exchange.rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    return response;
}

// A missing port counts as the default of the scheme, so https without a port equals https with
// port 443, while http and https on the same host differ.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& url) {
        return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

Parameters oauthParametersOf(const Parameters& parameters) {
    return Query::filtered(
        parameters, [](const QString& name, const QVariant&) { return name.startsWith(QLatin1String("oauth_")); });
}

Parameters queryParametersOf(const QUrl& url) {
    Parameters out;
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        out.insert(name, value);
    return out;
}

TwitterError tooLargeError(qint64 maxBytes) {
    constexpr qint64 kMegabyte = 1024 * 1024;
    const QString bound = maxBytes >= kMegabyte ? QStringLiteral("%1 MB").arg(maxBytes / kMegabyte)
                                                : QStringLiteral("%1 KB").arg(maxBytes / 1024);
    return TwitterError(QStringLiteral("The service's answer is larger than %1").arg(bound),
                        TwitterError::ErrorKind::malformedResponse());
}

} // namespace

QByteArray OAuthClient::authorization(const Prepared& prepared, HTTPMethodType method, const QUrl& url,
                                      const Parameters& parameters) const {
    return OAuthSigner::buildAuthorizationHeader(method, url, parameters, prepared.upload, consumerKey_,
                                                 consumerSecret_, prepared.token)
        .toLatin1();
}

OAuthClient::OAuthClient(QString consumerKey, QString consumerSecret)
    : consumerKey_(std::move(consumerKey)), consumerSecret_(std::move(consumerSecret)) {}

OAuthClient::OAuthClient(QString consumerKey, QString consumerSecret, QString accessToken, QString accessTokenSecret)
    : OAuthClient(std::move(consumerKey), std::move(consumerSecret)) {
    credential_ = Credential{OAuthAccessToken{std::move(accessToken), std::move(accessTokenSecret), {}, {}, {}}};
}

OAuthClient::~OAuthClient() = default;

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

// The reason is read in send, so requests still waiting in the queue are refused too, while a
// flight already under way goes on.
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
    auto prepared = std::make_shared<Prepared>();
    prepared->success = std::move(success);
    prepared->failure = std::move(failure);
    prepared->method = HTTPMethodType::GET;
    prepared->signedParameters = sending;
    // A token given by the caller wins over the stored credential. With neither, the request is
    // signed with the consumer key and secret alone.
    prepared->token = signingToken ? signingToken : (current ? current->accessToken : std::nullopt);
    // Signed over the same `sending` the request was built from. A parameter added to only one of
    // them would make the signature wrong for the service.
    request.headers.insert("Authorization", authorization(*prepared, HTTPMethodType::GET, url, sending));
    prepared->request = request.makeURLRequest();
    return start(std::move(prepared));
}

// The parameters choose the body. A QByteArray under "media" makes a multipart upload and a
// QVariantMap under "json-body" makes a JSON body; with another type these keys stay ordinary
// parameters. Keys taken out here are no longer part of what is signed.
RequestTask OAuthClient::signedPost(const QString& path, TwitterURL base, const Parameters& parameters, Success success,
                                    Failure failure, const std::optional<OAuthAccessToken>& signingToken) {
    const QUrl url = resolve(path, base);
    Parameters sending = withTweetMode(parameters);

    std::optional<HTTPRequest::DataUpload> upload;
    const auto media = sending.constFind(QStringLiteral("media"));
    if (media != sending.constEnd() && media->typeId() == QMetaType::QByteArray) {
        const QVariant name = sending.value(QStringLiteral("media_name"));
        // Built before the removals below, which invalidate the `media` iterator. A missing or
        // non-text "media_name" gives the file name media.jpg.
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
    auto prepared = std::make_shared<Prepared>();
    prepared->success = std::move(success);
    prepared->failure = std::move(failure);
    prepared->method = HTTPMethodType::POST;
    prepared->signedParameters = sending;
    prepared->upload = upload.has_value();
    prepared->token = signingToken ? signingToken : (current ? current->accessToken : std::nullopt);
    request.headers.insert("Authorization", authorization(*prepared, HTTPMethodType::POST, url, sending));
    request.encodeParameters = !upload;
    if (upload)
        request.uploadData.append(*upload);
    if (jsonBody)
        request.setJSONBody(*jsonBody);
    prepared->request = request.makeURLRequest();
    return start(std::move(prepared));
}

// The client must be owned by a shared_ptr, or shared_from_this throws. The queued closures hold
// it, so it outlives the caller's own reference until they have run.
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

// Cancellation, refusal, address and rate limit are tested here and not in the signing methods, so
// a change made while the request was queued still counts. A failed test calls the failure closure
// and creates no exchange.
void OAuthClient::send(const std::shared_ptr<Prepared>& prepared, const std::shared_ptr<RequestTask::State>& state) {
    {
        QMutexLocker lock(&state->mutex);
        if (state->cancelled) {
            // Unlocked before the closure runs, since a closure that used this task again could
            // block on a mutex its own thread holds.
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
            prepared->failure(RequestError::signedOut(*refusal));
        return;
    }
    const ApiSettings settings = ApiSettings::current();
    const QNetworkRequest& request = prepared->request.request;
    if (!isAllowedAddress(request.url())) {
        if (prepared->failure)
            prepared->failure(
                RequestError::refused(QStringLiteral("Refused to send a request over an insecure connection")));
        return;
    }
    // finishHop records limits by path from error answers. Both places read the scheduler's clock,
    // so their times can be compared.
    if (const std::optional<TwitterError> limited =
            rateLimits_.limiting(request.url().path(), platform::Scheduler::shared().now())) {
        if (prepared->failure)
            prepared->failure(*limited);
        return;
    }

    auto flight = std::make_shared<Flight>();
    flight->client = shared_from_this();
    flight->prepared = prepared;
    flight->state = state;
    flight->request = request;
    flight->verb = prepared->request.verb;
    flight->body = prepared->request.body;
    flight->bounds.maxBodyBytes = settings.maxReplyBytes;
    flight->bounds.maxOtherBodyBytes = settings.maxErrorReplyBytes;
    // The idle bound uses requestTimeout even for an upload; only the overall deadline below
    // switches to uploadTimeout. Both settings are in seconds: 1.5 becomes 1500 ms.
    flight->bounds.idleTimeoutMs = int(settings.requestTimeout * 1000.0);
    const double deadline = prepared->upload ? settings.uploadTimeout : settings.requestTimeout;
    // The flight owns the timer and the timer's connection owns this handler, so capturing a
    // shared_ptr here would form a cycle that keeps the flight alive.
    std::weak_ptr<Flight> weak = flight;
    flight->deadline.setSingleShot(true);
    QObject::connect(&flight->deadline, &QTimer::timeout, [weak] {
        const auto running = weak.lock();
        if (!running || !running->reply)
            return;
        // Set before the abort, so that finishHop finds the flag even if the exchange reports its
        // end from within that call.
        running->timedOut = true;
        running->reply->abort();
    });
    flight->deadline.start(std::chrono::milliseconds(qint64(deadline * 1000.0)));
    sendHop(flight);
}

void OAuthClient::sendHop(const std::shared_ptr<Flight>& flight) {
    platform::assertMainThread("OAuthClient::sendHop");
    auto* exchange = new platform::HttpExchange(flight->request, flight->verb, flight->body, flight->bounds);
    flight->reply = exchange;
    {
        QMutexLocker lock(&flight->state->mutex);
        // The caller's RequestTask shares this state, so it has to name the hop now running and
        // not the one before.
        flight->state->reply = exchange;
    }
    // The copy of `flight` in this closure keeps the flight, its timer and the client alive while
    // the hop runs.
    exchange->start([flight, exchange] {
        // Deferred, because this code runs in a call from the exchange and finishHop still reads
        // from it.
        exchange->deleteLater();
        flight->client->finishHop(flight, exchange);
    });
}

// The order of the tests decides what is reported: an oversized answer first, then the deadline,
// then the exchange's own error code. An abort made by the deadline is thus named by its cause.
void OAuthClient::finishHop(const std::shared_ptr<Flight>& flight, platform::HttpExchange* exchange) {
    const std::shared_ptr<Prepared>& prepared = flight->prepared;
    const auto fail = [&flight](const RequestError& error) {
        flight->deadline.stop();
        if (flight->prepared->failure)
            flight->prepared->failure(error);
    };
    if (exchange->tooLarge())
        return fail(tooLargeError(exchange->bodyBound()));
    if (flight->timedOut)
        return fail(RequestError::timedOut());
    bool cancelled = false;
    {
        QMutexLocker lock(&flight->state->mutex);
        cancelled = flight->state->cancelled;
    }
    // An abort that was not requested through the task counts as a timeout.
    if (exchange->error() == QNetworkReply::OperationCanceledError)
        return fail(cancelled ? RequestError::cancelled() : RequestError::timedOut());
    if (exchange->error() == QNetworkReply::TimeoutError)
        return fail(RequestError::timedOut());
    if (exchange->error() != QNetworkReply::NoError)
        return fail(RequestError::network(exchange->error(), exchange->errorString()));
    const int status = exchange->statusCode();
    const QByteArray location = exchange->rawHeader("Location");
    // A 3xx answer without a Location, such as 304, is no redirect and goes on to the success
    // closure below.
    if (status >= 300 && status < 400 && !location.isEmpty()) {
        // A cancel can arrive when the hop has already ended without an error; without this test
        // the next hop would still start.
        if (cancelled)
            return fail(RequestError::cancelled());
        // The count grows before the comparison, so five redirects are followed and the sixth
        // fails.
        if (++flight->redirects > kMaxRedirects)
            return fail(RequestError::refused(QStringLiteral("Too many redirects")));
        const QUrl next = exchange->url().resolved(QUrl::fromEncoded(location));
        // The next hop carries a new Authorization header and perhaps the body, so it must keep
        // the scheme, host and port.
        if (!sameOrigin(exchange->url(), next) || !isAllowedAddress(next))
            return fail(RequestError::refused(QStringLiteral("Refused a redirect to another origin: %1")
                                                  .arg(next.toDisplayString(QUrl::RemoveQuery))));
        // The deadline keeps running, so the hops share one allowance: of 30 s, a first hop that
        // took 20 s leaves 10 s for the rest.
        followRedirect(flight, status, next);
        return;
    }

    flight->deadline.stop();
    const QByteArray data = exchange->takeBody();
    const HTTPResponse response = responseOf(*exchange);
    if (response.statusCode < 400) {
        if (prepared->success)
            prepared->success(data, response);
        return;
    }
    const auto serviceError = HTTPRequest::parseServiceError(data);
    TwitterError error(HTTPRequest::statusDescription(response.statusCode, QString::fromUtf8(data)),
                       TwitterError::ErrorKind::urlResponseError(response.statusCode, response.headers,
                                                                 serviceError ? serviceError->first : 0,
                                                                 serviceError ? serviceError->second : std::nullopt));
    // Recorded under the path that answered, which after a redirect is the last hop's. It comes
    // before the closure, so a retry made from there already meets the new limit.
    rateLimits_.record(exchange->url().path(), error, platform::Scheduler::shared().now());
    if (prepared->failure)
        prepared->failure(error);
}

// The next hop within the origin, signed again for its own address: 307 and 308 keep the method
// and the body, the other redirects go on as a GET without a body.
void OAuthClient::followRedirect(const std::shared_ptr<Flight>& flight, int status, const QUrl& next) {
    const Prepared& prepared = *flight->prepared;
    // The verb test matters on later hops: a POST that a 303 has turned into a GET stays a GET
    // when a 307 follows.
    const bool keepsBody = (status == 307 || status == 308) && flight->verb != "GET";
    const HTTPMethodType method = keepsBody ? prepared.method : HTTPMethodType::GET;
    // The new address brings its own query. A POST kept by a 307 to "?x=1" signs x together with
    // its first parameters, while a GET signs x and the oauth_ ones only, as its old query is not
    // sent again.
    const Parameters signedHere = Query::merged(
        queryParametersOf(next), keepsBody ? prepared.signedParameters : oauthParametersOf(prepared.signedParameters));
    flight->request.setUrl(next);
    if (!keepsBody) {
        flight->verb = "GET";
        flight->body.clear();
        // A null value removes a raw header from the request; the GET has no body for these two to
        // describe.
        flight->request.setRawHeader("Content-Type", QByteArray());
        flight->request.setRawHeader("Content-Length", QByteArray());
    }
    // The query's parameters are already in signedHere, so the address is passed without them.
    flight->request.setRawHeader(
        "Authorization",
        authorization(prepared, method, next.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment), signedHere));
    sendHop(flight);
}

} // namespace nuvra::api
