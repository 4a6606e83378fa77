#include "support/LocalPictureServer.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>

LocalPictureServer::LocalPictureServer(const QString& folder, QObject* parent) : QObject(parent), folder_(folder) {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                pending_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QUrl LocalPictureServer::urlOf(const QString& fileName) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server_.serverPort());
    url.setPath(QLatin1Char('/') + fileName);
    return url;
}

void LocalPictureServer::answer(QTcpSocket* socket) {
    QByteArray& head = pending_[socket];
    head += socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    pending_.remove(socket);
    QByteArray body;
    bool found = false;
    if (requestLine.size() >= 2 && requestLine[0] == "GET") {
        // Only a file directly in the folder: the last path segment names it.
        const QString name = QFileInfo(QUrl(QString::fromLatin1(requestLine[1])).path()).fileName();
        QFile file(folder_.filePath(name));
        if (!name.isEmpty() && file.open(QIODevice::ReadOnly)) {
            body = file.readAll();
            found = true;
        }
    }
    QByteArray reply = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
}
