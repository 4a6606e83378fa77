/*
 * Lets a later launch pass its URLs and shortcut items to the instance already running, over a
 * local socket. The message is text: a line for each URL, a prefixed line for each shortcut item,
 * then an empty line as the end mark. forwardToRunningInstance writes it; acceptConnection gathers
 * it per socket and emits the parsed results as signals. listen() probes for a live server before
 * it creates its own, so a second instance gets false instead of taking over the socket.
 */
#include "app/SingleInstance.h"

#include "api/TwitterClient.h"
#include "platform/LogCategories.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace nuvra::app {

namespace {

// A handed-over message is a few URLs; anything longer is not from our own program.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

// Used for both launch arguments and received messages, so the two accept the same schemes.
bool isOwnScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("nuvra-auth") || scheme == QLatin1String("nuvra");
}

// A shortcut item travels as a line of its own, which is never a URL.
const QByteArray kShortcutItemLine = QByteArrayLiteral("shortcut-item ");
const QString kShortcutItemOption = QStringLiteral("--shortcut-item=");

// Accepts 1 to 64 ASCII letters, so a type can hold no space or newline that would break the line
// format. "TweetAction" passes, "Tweet-1" does not. Sender and receiver both apply it.
bool isShortcutItemType(const QString& type) {
    if (type.isEmpty() || type.size() > 64)
        return false;
    return std::all_of(type.begin(), type.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

QList<QUrl> parseUrls(const QByteArray& message) {
    QList<QUrl> urls;
    for (const QByteArray& line : message.split('\n')) {
        if (line.startsWith(kShortcutItemLine))
            continue;
        // The end mark leaves empty pieces after the split; an empty QUrl is invalid, so they drop
        // out here.
        const QUrl url(QString::fromUtf8(line.trimmed()), QUrl::StrictMode);
        if (url.isValid() && isOwnScheme(url))
            urls.append(url);
    }
    return urls;
}

QStringList parseShortcutItems(const QByteArray& message) {
    QStringList types;
    for (const QByteArray& line : message.split('\n')) {
        if (!line.startsWith(kShortcutItemLine))
            continue;
        const QString type = QString::fromUtf8(line.mid(kShortcutItemLine.size()).trimmed());
        if (isShortcutItemType(type))
            types.append(type);
    }
    return types;
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::privateRuntimeFolder() {
    // The desktop's runtime folder is the user's alone.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    // Without one, a folder of our own in the temporary folder, made for this user only; a path
    // someone else made (or a link) is not used.
    const QString folder = QDir::tempPath() + QStringLiteral("/nuvra-") + QString::number(::getuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // mkdir's result is not looked at, as the folder may exist from an earlier run; this check
    // decides either way. lstat describes a link itself, so a link fails S_ISDIR. Mode 0700
    // passes, while 0755 & 077 leaves 055 and fails.
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 077) == 0)
        return folder;
    qCWarning(lcApp) << "not using" << folder << "for the instance socket: not a private folder of this user";
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/runtime");
    QDir().mkpath(cache);
    // mkpath gives no say over the mode and accepts an existing folder, so access is narrowed to
    // the owner on each call.
    QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return cache;
}

QString SingleInstance::defaultServerName() {
    // Keyed by the configuration folder: an instance started with another home (or another
    // configuration) is an instance of its own.
    const QByteArray config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toUtf8();
    // Sixteen hex digits, 8 bytes of the hash, keep the name short however long the configuration
    // path is; Unix socket paths are limited to roughly a hundred bytes.
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(config, QCryptographicHash::Sha256).toHex().left(16));
    return QDir(privateRuntimeFolder()).filePath(QStringLiteral("nuvra-instance-") + key);
}

QList<QUrl> SingleInstance::urlsFromArguments(const QStringList& arguments) {
    QList<QUrl> urls;
    // Argument 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (url.isValid() && isOwnScheme(url))
            urls.append(url);
    }
    return urls;
}

QStringList SingleInstance::shortcutItemsFromArguments(const QStringList& arguments) {
    QStringList types;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(kShortcutItemOption))
            continue;
        const QString type = arguments[i].mid(kShortcutItemOption.size());
        if (isShortcutItemType(type))
            types.append(type);
    }
    return types;
}

bool SingleInstance::forwardToRunningInstance(const QString& serverName, const QList<QUrl>& urls, int timeoutMs) {
    return forwardToRunningInstance(serverName, urls, {}, timeoutMs);
}

bool SingleInstance::forwardToRunningInstance(const QString& serverName, const QList<QUrl>& urls,
                                              const QStringList& shortcutItems, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    // Nobody answering is the normal case for a first launch. The timeout applies to each of the
    // three waits separately, so the default 2000 ms can add up to about 6 seconds.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    // The fully encoded form has no raw newline, so a URL always stays on one line.
    for (const QUrl& url : urls)
        message += url.toString(QUrl::FullyEncoded).toUtf8() + '\n';
    for (const QString& type : shortcutItems)
        if (isShortcutItemType(type))
            message += kShortcutItemLine + type.toUtf8() + '\n';
    // With nothing to hand over, the message is this single newline, which the receiver also takes
    // as complete.
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // The disconnect may already be finished, and Qt does not allow waiting for it in the
    // unconnected state.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen() {
    // A repeated call reports the state of the existing server without probing again.
    if (server_)
        return server_->isListening();
    QLocalSocket probe;
    probe.connectToServer(serverName_);
    if (probe.waitForConnected(500))
        return false; // another instance is running
    server_ = new QLocalServer(this);
    // The socket lives in the user's private runtime folder (mode 0700); no socket options, as Qt
    // would then move the new socket over any existing file.
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    if (server_->listen(serverName_))
        return true;
    // A socket file without a listener is what a crashed instance leaves behind.
    QLocalServer::removeServer(serverName_);
    // Removing the file and trying again comes only after the probe found no one answering; doing
    // it earlier would cut off a running instance.
    return server_->listen(serverName_);
}

void SingleInstance::acceptConnection() {
    // Several connections may be waiting when the signal is handled, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The handlers below share this buffer, which lives as long as one of them does.
        auto buffer = std::make_shared<QByteArray>();
        auto deliver = [this, socket, buffer] {
            // Both the end mark and the disconnect lead here, so the property keeps a message from
            // being emitted twice.
            if (socket->property("delivered").toBool())
                return;
            socket->setProperty("delivered", true);
            emit urlsReceived(parseUrls(*buffer));
            if (const QStringList types = parseShortcutItems(*buffer); !types.isEmpty())
                emit shortcutItemsReceived(types);
        };
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, deliver] {
            *buffer += socket->readAll();
            // Checked after each chunk: a total of 65536 bytes is still accepted, one more is not.
            if (buffer->size() > kMaxMessageBytes) {
                qCWarning(lcApp) << "Dropped an oversized message from another launch";
                // Set before abort(), which can emit disconnected at once; that handler must not
                // deliver the dropped message.
                socket->setProperty("delivered", true);
                socket->abort();
                return;
            }
            // The message ends with an empty line.
            if (buffer->endsWith("\n\n") || *buffer == "\n")
                deliver();
        });
        // Covers a sender that closes without the end mark. The deleteLater connected earlier runs
        // first but only takes effect back in the event loop, so the socket can still be read
        // here.
        connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer, deliver] {
            *buffer += socket->readAll();
            if (buffer->size() <= kMaxMessageBytes)
                deliver();
        });
    }
}

void handleOpenedUrl(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("nuvra-auth"), Qt::CaseInsensitive) == 0)
        api::TwitterClient::postAuthCallback(url);
}

} // namespace nuvra::app
