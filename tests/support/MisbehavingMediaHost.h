#pragma once

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

// A media host that misbehaves as hostile or broken ones do, one answer a connection. Each path
// gets its answer: a body that never ends (with or without an announced length, under any status:
// a 401 or a 407 asks for credentials as such answers do), a redirect, or fixed bytes; any other
// path a 404. It counts what it was asked and what it sent, and whether the
// client closed a connection while the body still ran. Main thread only.
class MisbehavingMediaHost : public QObject {
public:
    struct Answer {
        enum class Kind { bytes, endless, redirect } kind = Kind::bytes;
        QByteArray body;             // bytes
        qint64 announcedLength = -1; // endless: the Content-Length it claims (none when negative)
        QString location;            // redirect; endless: sent too, when set
        QByteArray contentType = "video/mp4";
        int status = 200; // endless
    };
    static Answer endless(qint64 announcedLength = -1, int status = 200) {
        return {.kind = Answer::Kind::endless, .announcedLength = announcedLength, .status = status};
    }
    static Answer redirect(const QString& location) { return {.kind = Answer::Kind::redirect, .location = location}; }
    static Answer bytes(QByteArray body) { return {.kind = Answer::Kind::bytes, .body = std::move(body)}; }

    explicit MisbehavingMediaHost(const QHostAddress& address = QHostAddress::LocalHost) {
        chunk_.resize(64 * 1024);
        for (char& byte : chunk_)
            byte = char(QRandomGenerator::global()->bounded(256));
        server_.listen(address);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                accept(socket);
        });
    }

    // An address of this machine that is not a loopback address, if it has one: it stands in for a
    // host elsewhere that the app must not reach over plain http.
    static std::optional<QHostAddress> outsideAddress() {
        for (const QHostAddress& address : QNetworkInterface::allAddresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address;
        return std::nullopt;
    }

    bool isListening() const { return server_.isListening(); }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://%1:%2%3")
                        .arg(server_.serverAddress().toString())
                        .arg(server_.serverPort())
                        .arg(path));
    }
    void serve(const QString& path, Answer answer) { answers_.insert(path, std::move(answer)); }

    QStringList requests;       // the paths asked for, in order
    qint64 bytesSent = 0;       // body bytes handed to the system, all connections
    int closedWhileSending = 0; // connections the client closed while an endless body ran
    int openConnections = 0;

private:
    void accept(QTcpSocket* socket) {
        ++openConnections;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& head = heads_[socket];
            head += socket->readAll();
            if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QString path = QString::fromLatin1(head.split(' ').value(1));
            requests.append(path);
            answer(socket, answers_.value(QUrl(path).path(), {.kind = Answer::Kind::bytes, .body = QByteArray()}),
                   answers_.contains(QUrl(path).path()));
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            --openConnections;
            if (socket->property("endless").toBool())
                ++closedWhileSending;
            heads_.remove(socket);
            socket->deleteLater();
        });
    }

    void answer(QTcpSocket* socket, const Answer& answer, bool known) {
        if (!known) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        switch (answer.kind) {
        case Answer::Kind::redirect:
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + answer.location.toLatin1() +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        case Answer::Kind::bytes:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + answer.contentType + "\r\nContent-Length: " +
                          QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
            bytesSent += answer.body.size();
            socket->disconnectFromHost();
            return;
        case Answer::Kind::endless: break;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                          " Misbehaving\r\nContent-Type: " + answer.contentType + "\r\n";
        if (answer.status == 401)
            head += "WWW-Authenticate: Basic realm=\"media\"\r\n";
        if (answer.status == 407)
            head += "Proxy-Authenticate: Basic realm=\"media\"\r\n";
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location.toLatin1() + "\r\n";
        if (answer.announcedLength >= 0)
            head += "Content-Length: " + QByteArray::number(answer.announcedLength) + "\r\n";
        socket->write(head + "Connection: close\r\n\r\n");
        socket->setProperty("endless", true);
        // As fast as the client takes it, and never more than a little ahead of it.
        const auto pump = [this, socket] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk_.size()) {
                socket->write(chunk_);
                bytesSent += chunk_.size();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
    }

    QTcpServer server_;
    QByteArray chunk_;
    QHash<QString, Answer> answers_;
    QHash<QTcpSocket*, QByteArray> heads_;
};

// The resident memory of this process, in bytes (VmRSS).
inline qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}
