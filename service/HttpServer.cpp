#include "HttpServer.h"

#include <QHash>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace nuvra::service {

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;

struct Connection {
    QByteArray buffer;
    bool busy = false;         // a (possibly delayed) answer is still to be written
    bool sentContinue = false; // "100 Continue" already sent for the request being read
};

QHash<QTcpSocket*, Connection>& connections() {
    static QHash<QTcpSocket*, Connection> table;
    return table;
}

enum class Parse { Incomplete, Complete, Bad };

// Decodes a chunked body starting at `from`; on success sets `end` to the first byte after it.
Parse parseChunked(const QByteArray& buffer, qsizetype from, QByteArray& body, qsizetype& end) {
    qsizetype pos = from;
    body.clear();
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return Parse::Incomplete;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || body.size() + size > kMaxBodyBytes)
            return Parse::Bad;
        pos = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return Parse::Incomplete;
            // Skip optional trailer lines up to the empty line.
            qsizetype cursor = pos;
            for (;;) {
                const qsizetype e = buffer.indexOf("\r\n", cursor);
                if (e < 0)
                    return Parse::Incomplete;
                if (e == cursor) {
                    end = e + 2;
                    return Parse::Complete;
                }
                cursor = e + 2;
            }
        }
        if (buffer.size() < pos + size + 2)
            return Parse::Incomplete;
        body.append(buffer.constData() + pos, size);
        pos += size + 2;
    }
}

Parse parseRequest(QByteArray& buffer, HttpRequest& request) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return buffer.size() > kMaxHeaderBytes ? Parse::Bad : Parse::Incomplete;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return Parse::Bad;
    request = HttpRequest{};
    request.method = requestLine[0];
    request.target = requestLine[1];
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : request.target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append(qMakePair(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()));
    }
    if (requestLine[2] == "HTTP/1.0" && request.header("connection").toLower() != "keep-alive")
        request.headers.append(qMakePair(QByteArray("connection"), QByteArray("close")));

    const qsizetype bodyStart = headerEnd + 4;
    if (request.header("transfer-encoding").toLower().contains("chunked")) {
        qsizetype end = 0;
        const Parse result = parseChunked(buffer, bodyStart, request.body, end);
        if (result == Parse::Complete)
            buffer.remove(0, end);
        return result;
    }
    qsizetype length = 0;
    if (const QByteArray text = request.header("content-length"); !text.isEmpty()) {
        bool ok = false;
        length = text.toLongLong(&ok);
        if (!ok || length < 0 || length > kMaxBodyBytes)
            return Parse::Bad;
    }
    if (buffer.size() < bodyStart + length)
        return Parse::Incomplete;
    request.body = buffer.mid(bodyStart, length);
    buffer.remove(0, bodyStart + length);
    return Parse::Complete;
}

} // namespace

HttpServer::HttpServer(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {
    connect(&server_, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return server_.listen(address, port);
}

void HttpServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connections().insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [socket] {
            connections().remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpServer::onReadyRead(QTcpSocket* socket) {
    auto it = connections().find(socket);
    if (it == connections().end())
        return;
    it->buffer.append(socket->readAll());
    if (it->busy)
        return;
    HttpRequest request;
    const Parse result = parseRequest(it->buffer, request);
    if (result == Parse::Incomplete) {
        // Clients that wait for "100 Continue" before sending a body get it once.
        const qsizetype headerEnd = it->buffer.indexOf("\r\n\r\n");
        if (headerEnd > 0 && !it->sentContinue &&
            it->buffer.left(headerEnd).toLower().contains("\r\nexpect: 100-continue")) {
            it->sentContinue = true;
            socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        return;
    }
    it->sentContinue = false;
    if (result == Parse::Bad) {
        HttpResponse bad;
        bad.status = 400;
        bad.body = "bad request";
        send(socket, bad, false);
        return;
    }
    const bool keepAlive = request.header("connection").toLower() != "close";
    const HttpResponse response = handler_(request);
    it->busy = true;
    if (response.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, response, keepAlive] {
            if (guard)
                send(guard, response, keepAlive);
        });
    } else {
        send(socket, response, keepAlive);
    }
}

void HttpServer::send(QTcpSocket* socket, const HttpResponse& response, bool keepAlive) {
    const bool close = !keepAlive || response.truncateBody || !response.announceLength;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool hasType = false;
    for (const auto& h : response.headers) {
        hasType = hasType || h.first.compare("content-type", Qt::CaseInsensitive) == 0;
        head += h.first + ": " + h.second + "\r\n";
    }
    if (!hasType && !response.body.isEmpty())
        head += "content-type: application/json; charset=utf-8\r\n";
    if (response.status != 204 && response.announceLength)
        head += "content-length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += close ? "connection: close\r\n" : "connection: keep-alive\r\n";
    head += "\r\n";
    socket->write(head);
    const QByteArray body = response.truncateBody ? response.body.left(response.body.size() / 2) : response.body;
    if (response.dripBytesPerSecond > 0 && !body.isEmpty()) {
        drip(socket, body, response.dripBytesPerSecond, close);
        return;
    }
    socket->write(body);
    finishAnswer(socket, close);
}

// The body a few bytes every tenth of a second, then the end of the answer as usual.
void HttpServer::drip(QTcpSocket* socket, const QByteArray& body, int bytesPerSecond, bool close) {
    const qsizetype step = std::max(1, bytesPerSecond / 10);
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, body, step, sent, close] {
        socket->write(body.mid(*sent, step));
        *sent += step;
        if (*sent < body.size())
            return;
        timer->deleteLater();
        finishAnswer(socket, close);
    });
    timer->start(100);
}

void HttpServer::finishAnswer(QTcpSocket* socket, bool close) {
    if (close) {
        connections().remove(socket);
        socket->disconnectFromHost();
        return;
    }
    auto it = connections().find(socket);
    if (it == connections().end())
        return;
    it->busy = false;
    if (!it->buffer.isEmpty())
        QTimer::singleShot(0, socket, [this, socket] { onReadyRead(socket); });
}

QByteArray HttpServer::reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 420: return "Enhance Your Calm";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

} // namespace nuvra::service
