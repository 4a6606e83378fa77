/*
 * Fetches an address by running one HttpExchange per hop. sendHop makes the exchange; at its head,
 * takeHead either follows a redirect, dropping that exchange and sending the next hop, or records
 * the status and headers; hopFinished then takes the body or sorts out the failure. exchange_
 * names the current hop, and a callback from another exchange is ignored by comparing with it.
 * Completion and failure both end in finish, which calls the caller back once.
 */
#include "platform/HttpFetch.h"

#include "platform/Guarded.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/TlsWarmUp.h"

#include <QNetworkRequest>

namespace nuvra::platform {

namespace {

bool usesTls(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// An absent port counts as the scheme's default, so an https address without a port matches the
// same host with port 443, while http and https on one host stay different.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& url) { return url.port(usesTls(url) ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// Other 3xx statuses, such as 304, are not followed: they reach the caller as the answer.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpFetch::HttpFetch(const QUrl& url, Options options, QObject* parent)
    : QObject(parent), firstUrl_(url), url_(url), options_(std::move(options)) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this,
            [this] { fail(Failure::deadline, QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")); });
}

// dropExchange clears exchange_ before it aborts, so the completion that abort() sets off is
// ignored and the caller's callback does not run.
HttpFetch::~HttpFetch() {
    dropExchange();
}

// A missing header reads as empty text, which fails to parse and gives nullopt like any other
// non-number; a negative length such as -5 is refused as well.
std::optional<qint64> HttpFetch::contentLength() const {
    bool ok = false;
    const qint64 length = rawHeader("content-length").trimmed().toLongLong(&ok);
    if (!ok || length < 0)
        return std::nullopt;
    return length;
}

// When a header is repeated, the first one wins.
QByteArray HttpFetch::rawHeader(const QByteArray& name) const {
    for (const auto& [headerName, value] : headers_)
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

void HttpFetch::start(std::function<void()> finished) {
    onFinished_ = std::move(finished);
    started_ = true;
    if (!isAllowedNetworkAddress(url_)) {
        // Refused unsent; the answer still comes on a later turn, as every other one does.
        QTimer::singleShot(0, this, [this] {
            fail(Failure::refusedAddress, QNetworkReply::ProtocolUnknownError,
                 QStringLiteral("Not an address the app fetches: %1").arg(url_.toDisplayString()));
        });
        return;
    }
    // Started before the first hop, so the wait for the TLS backend counts against it too.
    if (options_.bounds.deadlineMs > 0)
        deadline_.start(options_.bounds.deadlineMs);
    sendHop();
}

void HttpFetch::abort() {
    fail(Failure::cancelled, QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

void HttpFetch::sendHop() {
    // The fetch may have been aborted or have timed out while it waited for the TLS backend; no
    // request may go out then.
    if (finished_)
        return;
    // A secure socket made before the TLS backend's load on its worker has ended would load it here.
    if (usesTls(url_) && !tlsWarmedUp()) {
        afterTlsWarmUp(guarded(this, [this] { sendHop(); }));
        return;
    }
    QNetworkRequest request(url_);
    // What the network layer said of itself, for hosts that look at it; and the body as it is
    // stored, so its bytes are the picture's or the file's and its announced length theirs.
    request.setRawHeader("User-Agent", "Mozilla/5.0");
    request.setRawHeader("Accept-Encoding", "identity");
    // Compared with the first address and not the previous hop: a chain that leaves the origin
    // loses these headers and gets them again if it returns. Set last, they replace a default of
    // the same name above.
    if (sameOrigin(url_, firstUrl_))
        for (const auto& [name, value] : options_.headers)
            request.setRawHeader(name, value);
    HttpExchange::Bounds bounds = options_.bounds;
    bounds.deadlineMs = 0; // the fetch's own, across its hops
    auto* exchange = new HttpExchange(request, "GET", {}, bounds);
    // Must be set before start(), since the callbacks below act only for the exchange it names.
    exchange_ = exchange;
    exchange->setHeadHandler([this, exchange] { takeHead(exchange); });
    if (bodyReceiver_)
        exchange->setBodyReceiver([this](QByteArrayView bytes) { return bodyReceiver_(bytes); });
    exchange->start([this, exchange] { hopFinished(exchange); });
}

// A redirect to follow is followed at its head: its body is never read.
void HttpFetch::takeHead(HttpExchange* exchange) {
    if (exchange != exchange_)
        return;
    const int status = exchange->statusCode();
    const QByteArray location = exchange->rawHeader("location");
    if (options_.followRedirects && isRedirect(status) && !location.isEmpty()) {
        // A relative location is resolved against the current hop: from /a/b, "c" leads to /a/c.
        const QUrl next = url_.resolved(QUrl::fromEncoded(location.trimmed()));
        // This runs inside the exchange's own head callback, so the exchange is only aborted here
        // and its deletion left to a later turn.
        dropExchange();
        follow(next);
        return;
    }
    status_ = status;
    headers_ = exchange->rawHeaderPairs();
    bodyBound_ = exchange->bodyBound();
    if (onHead_)
        onHead_();
}

void HttpFetch::follow(const QUrl& next) {
    // Counted before the test: with a limit of 3, the third redirect is followed and the fourth
    // fails.
    if (++redirects_ > kMaxRedirects) {
        fail(Failure::tooManyRedirects, QNetworkReply::TooManyRedirectsError, QStringLiteral("Too many redirects"));
        return;
    }
    // Checked before url_ moves on, so after a refusal url() still names the hop that sent the
    // redirect.
    if (!isAllowedRedirect(url_, next)) {
        refused_ = next;
        fail(Failure::refusedRedirect, QNetworkReply::InsecureRedirectError,
             QStringLiteral("Refused a redirect to %1").arg(next.toDisplayString()));
        return;
    }
    url_ = next;
    sendHop();
}

void HttpFetch::hopFinished(HttpExchange* exchange) {
    if (exchange != exchange_)
        return;
    // Cleared first, so that a fail() below finds no exchange to abort; the deferred deletion
    // keeps this one readable to the end of the method.
    exchange_.clear();
    exchange->deleteLater();
    if (status_ == 0)
        status_ = exchange->statusCode();
    bodyBound_ = exchange->bodyBound();
    // Tested ahead of the general error, because an exchange over its bound has failed too and
    // would otherwise be reported as a network failure.
    if (exchange->tooLarge()) {
        fail(Failure::tooLarge, exchange->error(), exchange->errorString());
        return;
    }
    // Reached when the body's receiver asked to stop; the fetch's own abort() has already cleared
    // exchange_ and never gets this far.
    if (exchange->error() == QNetworkReply::OperationCanceledError) {
        fail(Failure::cancelled, exchange->error(), exchange->errorString());
        return;
    }
    if (exchange->error() != QNetworkReply::NoError) {
        fail(Failure::network, exchange->error(), exchange->errorString());
        return;
    }
    body_ = exchange->takeBody();
    finish();
}

// The first failure wins and later ones change nothing. The status and headers already recorded
// stay readable, but the body is discarded.
void HttpFetch::fail(Failure failure, QNetworkReply::NetworkError error, const QString& text) {
    if (finished_)
        return;
    dropExchange();
    failure_ = failure;
    error_ = error;
    errorString_ = text;
    body_.clear();
    finish();
}

// Ends the current hop without its answer.
void HttpFetch::dropExchange() {
    HttpExchange* exchange = exchange_;
    exchange_.clear();
    if (!exchange)
        return;
    exchange->abort(); // its completion sees it is no longer the current hop
    exchange->deleteLater();
}

void HttpFetch::finish() {
    if (std::exchange(finished_, true))
        return;
    deadline_.stop();
    if (const std::function<void()> finished = std::exchange(onFinished_, nullptr))
        finished();
}

} // namespace nuvra::platform
