/*
 * Opens a sign-in page either in the desktop's browser or, for a loopback address, by fetching it
 * here and reading the redirect. A callback found that way goes through deliverToInstance() to the
 * listening instance, or to this process if the connection fails. Everything after the first call
 * runs asynchronously in signal handlers and callbacks.
 */
#include "shell/AuthorizePageOpener.h"

#include "api/TwitterClient.h"
#include "app/SingleInstance.h"
#include "platform/HttpFetch.h"
#include "platform/LogCategories.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QLocalSocket>

namespace nuvra::shell {

namespace {

// The page's answer is its redirect to the callback: it is not followed, only read.
void followLoopbackPage(const QString& serverName, const QUrl& page) {
    platform::HttpFetch::Options options;
    options.followRedirects = false;
    options.bounds.idleTimeoutMs = 15000;
    options.bounds.deadlineMs = 15000;
    auto* fetch = new platform::HttpFetch(page, options, QCoreApplication::instance());
    fetch->start([fetch, serverName, page] {
        fetch->deleteLater();
        // A missing or malformed location header gives a URL without the expected scheme, so it
        // ends in the browser fallback below.
        const QUrl callback = QUrl::fromEncoded(fetch->rawHeader("location").trimmed(), QUrl::StrictMode);
        if (callback.scheme() == QLatin1String("nuvra-auth")) {
            deliverToInstance(serverName, callback);
            return;
        }
        qCInfo(lcApp) << "the sign-in page did not answer with the callback; opening it in the browser";
        if (!QDesktopServices::openUrl(page))
            api::TwitterClient::cancelSignIn();
    });
}

} // namespace

bool isLoopbackUrl(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void deliverToInstance(const QString& serverName, const QUrl& url) {
    auto* socket = new QLocalSocket();
    const QByteArray message = url.toString(QUrl::FullyEncoded).toUtf8() + "\n\n";
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, message] {
        // Marks the URL as handed over, so a later socket error cannot deliver it a second time
        // here.
        socket->setProperty("delivered", true);
        socket->write(message);
        socket->flush();
        socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket, [socket, url](QLocalSocket::LocalSocketError) {
        if (!socket->property("delivered").toBool() && socket->state() == QLocalSocket::UnconnectedState) {
            socket->setProperty("delivered", true);
            qCInfo(lcApp) << "no instance took the sign-in callback; handing it to this one";
            app::handleOpenedUrl(url);
            socket->deleteLater();
        }
    });
    // Comes after the handlers are connected, because a local connection can succeed or fail
    // during this call.
    socket->connectToServer(serverName);
}

bool openAuthorizePage(const QString& singleInstanceServerName, const QUrl& page) {
    if (isLoopbackUrl(page)) {
        // True here means the fetch has started; a later failure to open the browser cancels the
        // sign-in instead.
        followLoopbackPage(singleInstanceServerName, page);
        return true;
    }
    return QDesktopServices::openUrl(page);
}

} // namespace nuvra::shell
