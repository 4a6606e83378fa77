#include "app/SingleInstance.h"

#include "api/TwitterClient.h"
#include "platform/LogCategories.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// A handed-over message is a few URLs; anything longer is not from our own program.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

bool isOwnScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("nuvra-auth") || scheme == QLatin1String("nuvra");
}

QList<QUrl> parseMessage(const QByteArray& message) {
    QList<QUrl> urls;
    for (const QByteArray& line : message.split('\n')) {
        const QUrl url(QString::fromUtf8(line.trimmed()), QUrl::StrictMode);
        if (url.isValid() && isOwnScheme(url))
            urls.append(url);
    }
    return urls;
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("nuvra-instance"));
}

QList<QUrl> SingleInstance::urlsFromArguments(const QStringList& arguments) {
    QList<QUrl> urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (url.isValid() && isOwnScheme(url))
            urls.append(url);
    }
    return urls;
}

bool SingleInstance::forwardToRunningInstance(const QString& serverName, const QList<QUrl>& urls, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QUrl& url : urls)
        message += url.toString(QUrl::FullyEncoded).toUtf8() + '\n';
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen() {
    if (server_)
        return server_->isListening();
    QLocalSocket probe;
    probe.connectToServer(serverName_);
    if (probe.waitForConnected(500))
        return false;  // another instance is running
    server_ = new QLocalServer(this);
    // The socket lives in the user's private runtime folder (mode 0700); no socket options, as Qt
    // would then move the new socket over any existing file.
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    if (server_->listen(serverName_))
        return true;
    // A socket file without a listener is what a crashed instance leaves behind.
    QLocalServer::removeServer(serverName_);
    return server_->listen(serverName_);
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        auto deliver = [this, socket, buffer] {
            if (socket->property("delivered").toBool())
                return;
            socket->setProperty("delivered", true);
            emit urlsReceived(parseMessage(*buffer));
        };
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, deliver] {
            *buffer += socket->readAll();
            if (buffer->size() > kMaxMessageBytes) {
                qCWarning(lcApp) << "Dropped an oversized message from another launch";
                socket->setProperty("delivered", true);
                socket->abort();
                return;
            }
            // The message ends with an empty line.
            if (buffer->endsWith("\n\n") || *buffer == "\n")
                deliver();
        });
        connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer, deliver] {
            *buffer += socket->readAll();
            if (buffer->size() <= kMaxMessageBytes)
                deliver();
        });
    }
}

void handleOpenedUrl(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("nuvra-auth"), Qt::CaseInsensitive) == 0)
        TwitterClient::postAuthCallback(url);
}
