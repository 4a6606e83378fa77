#include "api/ApiSettings.h"
#include "api/TwitterClient.h"
#include "support/EventLoopWaits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nuvra::api;

namespace {

// The service's address on this machine's loopback over https, for the scope's time.
class ServiceOverTls {
public:
    explicit ServiceOverTls(quint16 port) : saved_(ApiSettings::current()) {
        ApiSettings settings = saved_;
        settings.apiBase = QUrl(QStringLiteral("https://127.0.0.1:%1/1.1/").arg(port));
        ApiSettings::setCurrent(settings);
    }
    ~ServiceOverTls() { ApiSettings::setCurrent(saved_); }

private:
    const ApiSettings saved_;
};

// A request's outcome, once the event loop has brought it (or after 30 s).
struct TlsRequestOutcome {
    std::optional<RequestError> failure;
    bool succeeded = false;

    void wait() const {
        QDeadlineTimer deadline(30000);
        while (!failure && !succeeded && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

} // namespace

// A certificate the system does not trust fails the request: TLS errors are never ignored.
TEST(TransportTls, UntrustedCertificateFailsTheRequest) {
    if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "no TLS backend or openssl tool";
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certPath, QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0);

    QFile keyFile(keyPath);
    QFile certFile(certPath);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    configuration.setLocalCertificate(QSslCertificate(certFile.readAll()));
    QSslServer server;
    server.setSslConfiguration(configuration);
    bool requestReachedServer = false;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, [&requestReachedServer] { requestReachedServer = true; });
    });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));

    const ServiceOverTls service(server.serverPort());
    auto client = std::make_shared<TwitterClient>(QStringLiteral("t"), QStringLiteral("s"));
    TlsRequestOutcome outcome;
    client->fetchHomeTimeline(
        {}, std::nullopt, [&](const JSON&, const HTTPResponse&) { outcome.succeeded = true; },
        [&](const RequestError& error) { outcome.failure = error; });
    outcome.wait();

    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.failure && outcome.failure->networkError());
    EXPECT_EQ(outcome.failure->networkError()->code, QNetworkReply::SslHandshakeFailedError);
    EXPECT_FALSE(requestReachedServer);
}

// A secure request waits for the TLS backend's load off the main thread; cancelled while it waits
// (or before it goes out at all), it fails as cancelled and never reaches the server.
TEST(TransportTls, ASecureRequestCancelledBeforeItGoesOutNeverConnects) {
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    // Two servers, each counting the connections it takes: one for the request cancelled, one for a
    // request sent after it.
    QTcpServer servers[2];
    int connections[2] = {0, 0};
    for (int i : {0, 1}) {
        QObject::connect(&servers[i], &QTcpServer::pendingConnectionAvailable, [&servers, &connections, i] {
            while (servers[i].nextPendingConnection())
                ++connections[i];
        });
        ASSERT_TRUE(servers[i].listen(QHostAddress::LocalHost));
    }
    auto client = std::make_shared<TwitterClient>(QStringLiteral("t"), QStringLiteral("s"));
    const auto send = [&](TlsRequestOutcome& outcome) {
        return client->sendJSONRequest(
            QStringLiteral("statuses/show.json"), TwitterURL::api, HTTPMethodType::GET,
            Parameters{{QStringLiteral("id"), QStringLiteral("1")}}, std::nullopt,
            [&outcome](const JSON&, const HTTPResponse&) { outcome.succeeded = true; },
            [&outcome](const RequestError& error) { outcome.failure = error; });
    };
    TlsRequestOutcome outcome;
    {
        const ServiceOverTls service(servers[0].serverPort());
        RequestTask task = send(outcome);
        task.cancel();
        outcome.wait();
    }
    // Nothing must connect for it: once the request sent after it has connected, the cancelled one,
    // sent first, would have too.
    TlsRequestOutcome later;
    {
        const ServiceOverTls service(servers[1].serverPort());
        RequestTask next = send(later);
        ASSERT_TRUE(waitFor([&] { return connections[1] > 0; }, 30000));
        next.cancel();
        later.wait();
    }

    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(outcome.failure->isCancellation());
    EXPECT_EQ(connections[0], 0);
}
