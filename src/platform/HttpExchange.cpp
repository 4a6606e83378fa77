/*
 * Carries one HTTP/1.1 request over a TCP or TLS socket and reads the answer with a state machine.
 * start() leads to connectSocket(), which takes a kept connection or opens one; sendRequest()
 * writes the request, and readyRead then runs readAnswer(), which appends to in_ and lets parse()
 * consume it as phase_ directs. The exchange ends in complete() or fail(): both release the
 * socket, then call finish(), where finished_ lets the completion callback run at most once. The
 * work is event-driven and its objects are parented to the application, so it belongs on the
 * application's thread.
 */
#include "platform/HttpExchange.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>

namespace nuvra::platform {

namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxChunkLineBytes = 1024;
constexpr qint64 kReadStep = 64 * 1024;
// Counts the first try too: at most two retries follow it.
constexpr int kMaxAttempts = 3;
constexpr int kKeptIdleMs = 30000;
constexpr int kKeptPerOrigin = 6;

// Shared by all exchanges and never reset; readAnswer() adds what it reads, so heads and chunk
// framing count as well as bodies.
std::atomic<qint64> gBytesTaken{0};

bool sameName(const QByteArray& a, const char* b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Connections an exchange left open for the next exchange with the same origin, for a while. A
// kept connection the server closes, or that receives anything, is dropped.
class KeptConnections : public QObject {
public:
    static KeptConnections& shared() {
        static auto* kept = new KeptConnections(QCoreApplication::instance());
        return *kept;
    }

    // Tries the newest connection first, as it has had the least time to be closed by the server,
    // and discards unusable ones until one fits. Null means the caller must open its own.
    QTcpSocket* take(const QString& origin) {
        QList<Kept>& kept = kept_[origin];
        while (!kept.isEmpty()) {
            const Kept entry = kept.takeLast();
            delete entry.expiry;
            if (!entry.socket)
                continue;
            // Without this, the exchange's first answer bytes would fire the readyRead handler set
            // in put() and drop the connection while in use.
            entry.socket->disconnect(this);
            if (entry.socket->state() == QAbstractSocket::ConnectedState && entry.socket->bytesAvailable() == 0)
                return entry.socket;
            entry.socket->abort();
            entry.socket->deleteLater();
        }
        return nullptr;
    }

    // Takes over a connected, idle socket whose former owner has already disconnected its
    // handlers. With six kept for the origin, a seventh is closed instead.
    void put(const QString& origin, QTcpSocket* socket) {
        QList<Kept>& kept = kept_[origin];
        if (kept.size() >= kKeptPerOrigin) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // The exchange was the parent until now; without the change the socket would be destroyed
        // along with it.
        socket->setParent(this);
        auto* expiry = new QTimer(this);
        expiry->setSingleShot(true);
        const auto drop = [this, origin, socket] { dropKept(origin, socket); };
        connect(expiry, &QTimer::timeout, this, drop);
        connect(socket, &QAbstractSocket::disconnected, this, drop);
        // No request is outstanding on a kept connection, so bytes arriving now could be mistaken
        // for the next request's answer.
        connect(socket, &QIODevice::readyRead, this, drop);
        expiry->start(kKeptIdleMs);
        kept.append({socket, expiry});
    }

private:
    struct Kept {
        QPointer<QTcpSocket> socket;
        QTimer* expiry;
    };

    using QObject::QObject;

    void dropKept(const QString& origin, QTcpSocket* socket) {
        QList<Kept>& kept = kept_[origin];
        const auto found =
            std::find_if(kept.begin(), kept.end(), [socket](const Kept& k) { return k.socket == socket; });
        if (found == kept.end())
            return;
        // This may be running inside the timer's or the socket's own signal, so both are deleted
        // later rather than here.
        found->expiry->deleteLater();
        kept.erase(found);
        // Disconnected before abort(), whose disconnected signal would otherwise enter this method
        // again.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    QHash<QString, QList<Kept>> kept_;
};

// The proxy the application's settings give for the address, when it is one a socket can tunnel
// through; no proxy otherwise.
QNetworkProxy proxyFor(const QUrl& url) {
    // The list is in order of preference and the first usable entry wins: caching proxy, SOCKS5,
    // none gives SOCKS5, while none, SOCKS5 gives a direct connection.
    for (const QNetworkProxy& proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
        if (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy)
            return proxy;
        if (proxy.type() == QNetworkProxy::NoProxy)
            break;
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

// Puts socket errors in the terms callers know from QNetworkReply; the three TLS errors become
// one, and those not listed become UnknownNetworkError.
QNetworkReply::NetworkError networkErrorOf(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyAuthenticationRequiredError: return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionRefusedError: return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError: return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyConnectionTimeoutError: return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyNotFoundError: return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyProtocolError: return QNetworkReply::UnknownProxyError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

HttpExchange::HttpExchange(const QNetworkRequest& request, QByteArray verb, QByteArray body, Bounds bounds)
    : QObject(QCoreApplication::instance()),
      url_(request.url()),
      request_(request),
      verb_(std::move(verb)),
      requestBody_(std::move(body)),
      bounds_(bounds) {
    // Owned by the application until it ends itself: one still under way when the application goes
    // goes with it, its socket and the closures its connections hold included.
    const auto timedOut = [this] { fail(QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")); };
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, timedOut);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, timedOut);
}

HttpExchange::~HttpExchange() {
    releaseSocket(false);
}

qint64 HttpExchange::bytesTakenInAll() {
    return gBytesTaken.load();
}

// The bound depends on status_, so it holds for the answer only once parseHead() has set that;
// before then status_ is 0 and the bound for successful answers applies.
qint64 HttpExchange::bodyBound() const {
    return status_ >= 300 ? bounds_.maxOtherBodyBytes : bounds_.maxBodyBytes;
}

// Gives the first match when a header is repeated, and an empty array when it is absent, so an
// absent header and an empty one look alike here.
QByteArray HttpExchange::rawHeader(const QByteArray& name) const {
    for (const auto& [headerName, value] : headers_)
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString HttpExchange::originKey() const {
    const bool secure = url_.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return url_.scheme().toLower() + QStringLiteral("://") + url_.host().toLower() + QLatin1Char(':') +
           QString::number(url_.port(secure ? 443 : 80));
}

void HttpExchange::start(std::function<void()> finished) {
    onFinished_ = std::move(finished);
    // Started once for the whole exchange, so retries share the same deadline; zero or less means
    // no deadline. The idle timer, by contrast, starts afresh with each attempt and each sign of
    // progress.
    if (bounds_.deadlineMs > 0)
        deadline_.start(bounds_.deadlineMs);
    connectSocket();
}

// Ends through fail(), so the completion callback still runs, before this returns. After the
// exchange has ended it does nothing.
void HttpExchange::abort() {
    fail(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

// Begins an attempt, the first or a retry. All parsing state is reset, as leftovers from a failed
// attempt would be read as part of the new answer.
void HttpExchange::connectSocket() {
    ++attempts_;
    phase_ = Phase::head;
    in_.clear();
    answerBytes_ = 0;
    status_ = 0;
    headers_.clear();
    body_.clear();
    bodyBytes_ = 0;
    keepAlive_ = false;
    const bool secure = url_.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // Only the first attempt takes a kept connection: one that failed is tried again on a new one.
    QTcpSocket* socket = attempts_ == 1 ? KeptConnections::shared().take(originKey()) : nullptr;
    reused_ = socket != nullptr;
    if (!socket) {
        socket = secure ? new QSslSocket : new QTcpSocket;
        socket->setProxy(proxyFor(url_));
    }
    socket->setParent(this);
    socket_ = socket;
    const auto moved = [this] { idle_.start(bounds_.idleTimeoutMs); };
    connect(socket, &QIODevice::readyRead, this, [this] { readAnswer(); });
    connect(socket, &QIODevice::bytesWritten, this, moved);
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { socketEnded(error); });
    connect(socket, &QAbstractSocket::disconnected, this,
            [this] { socketEnded(QAbstractSocket::RemoteHostClosedError); });
    idle_.start(bounds_.idleTimeoutMs);
    // A kept connection is already connected, and encrypted if the origin is https, so neither
    // signal awaited below would come.
    if (reused_) {
        sendRequest();
        return;
    }
    if (secure) {
        auto* secureSocket = static_cast<QSslSocket*>(socket);
        // Waits for encrypted rather than connected: the request must not be written before the
        // TLS handshake is done.
        connect(secureSocket, &QSslSocket::encrypted, this, [this] { sendRequest(); });
        connect(secureSocket, &QSslSocket::encryptedBytesWritten, this, moved);
        secureSocket->connectToHostEncrypted(url_.host(), quint16(url_.port(443)));
    } else {
        connect(socket, &QAbstractSocket::connected, this, [this] { sendRequest(); });
        socket->connectToHost(url_.host(), quint16(url_.port(80)));
    }
}

void HttpExchange::sendRequest() {
    if (!socket_ || finished_)
        return;
    QByteArray target = url_.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url_.hasQuery())
        target += '?' + url_.query(QUrl::FullyEncoded).toLatin1();
    // The host comes without brackets for an IPv6 address, and the Host header needs them: "::1"
    // with port 8080 becomes "[::1]:8080". The port is added only if the address names one.
    QByteArray host = url_.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url_.port() != -1)
        host += ':' + QByteArray::number(url_.port());
    QByteArray head = verb_ + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray& name : request_.rawHeaderList()) {
        const QByteArray value = request_.rawHeader(name);
        // Host and Content-Length are written here from the address and the body, so a caller's
        // copies would duplicate them. Connection is left out because reuse is decided here, and a
        // line break in a name or value would start a new header line.
        if (sameName(name, "host") || sameName(name, "content-length") || sameName(name, "connection") ||
            name.contains('\n') || name.contains('\r') || value.contains('\n') || value.contains('\r'))
            continue;
        head += name + ": " + value + "\r\n";
    }
    // An empty POST, PUT or PATCH still states a length of 0, which tells the server that no body
    // follows.
    if (!requestBody_.isEmpty() || verb_ == "POST" || verb_ == "PUT" || verb_ == "PATCH")
        head += "Content-Length: " + QByteArray::number(requestBody_.size()) + "\r\n";
    head += "\r\n";
    socket_->write(head);
    if (!requestBody_.isEmpty())
        socket_->write(requestBody_);
}

// Takes from the connection only what the answer's current part can use, a step at a time, so
// nothing past a bound is ever held.
void HttpExchange::readAnswer() {
    while (socket_ && !finished_) {
        idle_.start(bounds_.idleTimeoutMs);
        const QByteArray chunk = socket_->read(kReadStep);
        in_ += chunk;
        answerBytes_ += chunk.size();
        gBytesTaken += chunk.size();
        // False from parse() means the exchange has ended; true means it needs more bytes. An
        // empty read means the socket has no more for now, and the next readyRead resumes with in_
        // and phase_ as they stand.
        if (!parse() || chunk.isEmpty())
            return;
    }
}

// Moves body bytes from in_, up to remaining_. With 10 remaining and 4 in hand it takes 4, leaves
// 6 and returns some; the next call finds in_ empty and returns waiting. It also returns waiting
// when remaining_ is 0, so callers must handle that case themselves.
HttpExchange::Take HttpExchange::takeRemaining() {
    const qint64 bytes = std::min<qint64>(remaining_, in_.size());
    if (bytes == 0)
        return Take::waiting;
    if (!appendBody(bytes))
        return Take::ended;
    remaining_ -= bytes;
    return Take::some;
}

bool HttpExchange::parse() {
    for (;;) {
        switch (phase_) {
        case Phase::head:
            // parseHead() returns false both for an incomplete head and for an ended exchange;
            // finished_ tells them apart.
            if (!parseHead())
                return !finished_;
            break;
        case Phase::fixedBody: {
            if (const Take taken = takeRemaining(); taken != Take::some)
                return taken == Take::waiting;
            if (remaining_ == 0) {
                complete();
                return false;
            }
            break;
        }
        case Phase::chunkSize: {
            const qsizetype end = in_.indexOf("\r\n");
            if (end < 0 || end > kMaxChunkLineBytes) {
                if (end > kMaxChunkLineBytes || in_.size() > kMaxChunkLineBytes) {
                    fail(QNetworkReply::ProtocolFailure, QStringLiteral("The answer's chunks cannot be read"));
                    return false;
                }
                return true;
            }
            QByteArray line = in_.left(end);
            in_.remove(0, end + 2);
            // Anything after a semicolon is a chunk extension and is ignored; the size is
            // hexadecimal, so "1a;x=y" announces 26 bytes.
            if (const qsizetype extension = line.indexOf(';'); extension >= 0)
                line.truncate(extension);
            bool ok = false;
            const qint64 size = line.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("The answer's chunks cannot be read"));
                return false;
            }
            if (size == 0) {
                phase_ = Phase::chunkTrailer;
                break;
            }
            if (bodyBytes_ + size > bodyBound()) {
                refuseTooLarge();
                return false;
            }
            remaining_ = size;
            phase_ = Phase::chunkData;
            break;
        }
        case Phase::chunkData: {
            // remaining_ may already be 0 when the data came earlier but its closing line break
            // did not; then only the line break is still awaited.
            if (remaining_ > 0) {
                if (const Take taken = takeRemaining(); taken != Take::some)
                    return taken == Take::waiting;
                if (remaining_ > 0)
                    return true;
            }
            if (in_.size() < 2)
                return true;
            if (!in_.startsWith("\r\n")) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("The answer's chunks cannot be read"));
                return false;
            }
            in_.remove(0, 2);
            phase_ = Phase::chunkSize;
            break;
        }
        case Phase::chunkTrailer: {
            const qsizetype end = in_.indexOf("\r\n");
            if (end < 0) {
                if (in_.size() > kMaxHeadBytes) {
                    fail(QNetworkReply::ProtocolFailure, QStringLiteral("The answer's chunks cannot be read"));
                    return false;
                }
                return true;
            }
            // Trailer lines are dropped without being added to headers_; the empty line, found at
            // position 0, ends the answer.
            in_.remove(0, end + 2);
            if (end == 0) {
                complete();
                return false;
            }
            break;
        }
        // Such a body has no end of its own in the data: socketEnded() completes it when the
        // server closes.
        case Phase::untilClose:
            if (in_.isEmpty())
                return true;
            if (!appendBody(in_.size()))
                return false;
            break;
        case Phase::done: return false;
        }
    }
}

// The status line and the headers, once they are whole; true when the answer's body (or the next
// head, after an interim answer) is next.
bool HttpExchange::parseHead() {
    const qsizetype end = in_.indexOf("\r\n\r\n");
    if (end < 0 || end > kMaxHeadBytes) {
        if (end > kMaxHeadBytes || in_.size() > kMaxHeadBytes)
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("The answer's head is too long"));
        return false;
    }
    // Splitting at the line feed leaves a carriage return on the lines, which the trimming below
    // removes. "HTTP/1.1 200 OK" then gives 200 as its second word.
    const QList<QByteArray> lines = in_.left(end).split('\n');
    in_.remove(0, end + 4);
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    const int status = statusLine.size() >= 2 ? statusLine[1].toInt(&ok) : 0;
    if (!statusLine.first().startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("The answer is not HTTP"));
        return false;
    }
    headers_.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    if (status < 200) {
        headers_.clear(); // an interim answer ("100 Continue"): the real one follows
        return true;
    }
    status_ = status;
    // HTTP/1.1 connections persist unless the server says close; an answer of another version is
    // not reused.
    keepAlive_ = statusLine.first() == "HTTP/1.1" && !rawHeader("connection").toLower().contains("close");
    if (onHead_) {
        // The callback sees the status and headers before any body is taken, and may call abort(),
        // hence the check after it.
        onHead_();
        if (finished_)
            return false;
    }
    // These answers have no body even if their headers announce a length; waiting for one would
    // last until a timeout.
    if (verb_ == "HEAD" || status_ == 204 || status_ == 304) {
        complete();
        return false;
    }
    // Checked before Content-Length, so chunked framing wins when an answer carries both.
    if (rawHeader("transfer-encoding").toLower().contains("chunked")) {
        phase_ = Phase::chunkSize;
        return true;
    }
    const QByteArray length = rawHeader("content-length");
    if (length.isEmpty()) {
        keepAlive_ = false;
        phase_ = Phase::untilClose;
        return true;
    }
    const qint64 announced = length.trimmed().toLongLong(&ok);
    if (!ok || announced < 0) {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("The answer's length cannot be read"));
        return false;
    }
    if (announced > bodyBound()) {
        refuseTooLarge();
        return false;
    }
    // Completed here because takeRemaining() would report waiting for a length of 0, and the
    // exchange would hang until a timeout.
    if (announced == 0) {
        complete();
        return false;
    }
    remaining_ = announced;
    phase_ = Phase::fixedBody;
    return true;
}

// Takes bytes from the front of in_, which must hold at least that many. A receiver gets the body
// of a status below 300 piece by piece and body_ stays empty; other bodies gather in body_.
bool HttpExchange::appendBody(qint64 bytes) {
    if (bodyBytes_ + bytes > bodyBound()) {
        refuseTooLarge();
        return false;
    }
    bodyBytes_ += bytes;
    if (bodyReceiver_ && status_ < 300) {
        // The view points into in_, so it is valid only during the call. If the receiver aborts
        // the exchange, in_ has been cleared, and returning false asks for more by neither path.
        const bool more = bodyReceiver_(QByteArrayView(in_.constData(), bytes));
        if (finished_)
            return false;
        in_.remove(0, bytes);
        if (!more) {
            abort();
            return false;
        }
        return true;
    }
    body_.append(in_.constData(), bytes);
    in_.remove(0, bytes);
    return true;
}

// Reached from both errorOccurred and disconnected, which can follow each other for one closure;
// the first one handled releases the socket, and with it the other's connection.
void HttpExchange::socketEnded(QAbstractSocket::SocketError socketError) {
    if (finished_ || !socket_)
        return;
    // What came before the end is read first: an answer that ends with its connection is whole.
    const QString text = socket_->errorString();
    readAnswer();
    if (finished_)
        return;
    if (phase_ == Phase::untilClose && socketError == QAbstractSocket::RemoteHostClosedError) {
        complete();
        return;
    }
    // A retry happens only while no byte of an answer has arrived, so neither the head callback
    // nor the body receiver has run yet and the caller notices nothing. A new connection is
    // retried only if the server closed it; a reused one after any error.
    if (answerBytes_ == 0 && attempts_ < kMaxAttempts &&
        (reused_ || socketError == QAbstractSocket::RemoteHostClosedError)) {
        releaseSocket(false);
        connectSocket();
        return;
    }
    fail(networkErrorOf(socketError),
         socketError == QAbstractSocket::RemoteHostClosedError ? QStringLiteral("Connection closed") : text);
}

void HttpExchange::complete() {
    phase_ = Phase::done;
    // Bytes left in in_ belong to no request, so a connection that delivered them is not kept.
    releaseSocket(keepAlive_ && in_.isEmpty() && socket_ && socket_->state() == QAbstractSocket::ConnectedState);
    finish();
}

// A partly collected body is dropped, while status_ and headers_ stay; pieces already given to a
// receiver cannot be taken back.
void HttpExchange::fail(QNetworkReply::NetworkError error, const QString& text) {
    if (finished_)
        return;
    error_ = error;
    errorString_ = text;
    phase_ = Phase::done;
    body_.clear();
    in_.clear();
    releaseSocket(false);
    finish();
}

void HttpExchange::refuseTooLarge() {
    tooLarge_ = true;
    fail(QNetworkReply::UnknownContentError, QStringLiteral("The answer is larger than %1 bytes").arg(bodyBound()));
}

void HttpExchange::finish() {
    if (std::exchange(finished_, true))
        return;
    idle_.stop();
    deadline_.stop();
    // The callback is moved out of the member first, so what it captured is released once it has
    // run.
    if (const std::function<void()> finished = std::exchange(onFinished_, nullptr))
        finished();
}

void HttpExchange::releaseSocket(bool keep) {
    QTcpSocket* socket = socket_;
    socket_.clear();
    if (!socket)
        return;
    // Comes before abort(), whose disconnected signal would lead back into socketEnded(), and
    // before put(), so that this exchange no longer hears a socket it gave away.
    socket->disconnect(this);
    if (keep) {
        KeptConnections::shared().put(originKey(), socket);
        return;
    }
    socket->abort();
    // Deleted later because this often runs inside one of the socket's own signals.
    socket->deleteLater();
}

} // namespace nuvra::platform
