// The HTTP exchange against a server on this machine that answers each request with the next of
// its canned answers, whatever it was asked (and closes the connection after one that says so).
#include "platform/HttpExchange.h"
#include "support/EventLoopWaits.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace nuvra::platform;

namespace {

// Counts a request as complete at the blank line that ends its head and never looks for a body,
// which is enough for the bodiless GETs that exchange() sends. All of it runs on the caller's
// event loop, so answers go out only while the test waits in one.
class CannedServer {
public:
    explicit CannedServer(QList<QByteArray> answers) : answers_(std::move(answers)) {
        // Port 0 lets the system pick a free port; url() reads the chosen one back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A head may arrive in pieces or several at once, so each socket gathers its
                    // own bytes: the part after the last blank line stays for the next readyRead.
                    QByteArray& pending = pending_[socket];
                    pending += socket->readAll();
                    while (pending.contains("\r\n\r\n")) {
                        pending.remove(0, pending.indexOf("\r\n\r\n") + 4);
                        // With the answers used up, a request is still taken off the buffer but
                        // gets no reply.
                        if (answers_.isEmpty())
                            continue;
                        const QByteArray answer = answers_.takeFirst();
                        socket->write(answer);
                        // disconnectFromHost() sends what is still waiting to be written before it
                        // closes, so the answer is not cut short.
                        if (answer.contains("Connection: close"))
                            socket->disconnectFromHost();
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/path?q=1").arg(server_.serverPort())); }

    // Accepted connections, not requests: two requests over a kept connection count as one.
    int connections = 0;

private:
    QTcpServer server_;
    QList<QByteArray> answers_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

struct Result {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    bool tooLarge = false;
};

// Runs one GET to its end on the event loop. The callback only sets a flag; the results are read
// after the wait and before the exchange is deleted, since they belong to it.
Result exchange(const QUrl& url, HttpExchange::Bounds bounds = {}) {
    auto* made = new HttpExchange(QNetworkRequest(url), "GET", {}, bounds);
    bool done = false;
    made->start([&] { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; }, 15000));
    Result result{made->error(), made->statusCode(), made->takeBody(), made->tooLarge()};
    delete made;
    return result;
}

// Every way an answer's body is framed is read to its end, and held to its bound however it is
// framed: the bound of a success, or the small one of an error.
TEST(HttpExchange, ReadsEveryFramingAndHoldsEachToItsBound) {
    struct Case {
        const char* name;
        QByteArray answer;
        int status;
        QByteArray body;
        bool tooLarge;
    };
    // Chunk sizes are hexadecimal: "11" announces 17 bytes, one over the 16 allowed below. The 401
    // rows sit on either side of their bound of 8 in the same way, with 9 and 8 bytes. The status
    // and body given in a tooLarge row are not compared.
    const Case cases[] = {
        {"a length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello", false},
        {"chunks, one with an extension",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=y\r\n world\r\n0\r\n\r\n", 200,
         "hello world", false},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 200,
         "ok", false},
        {"no body", "HTTP/1.1 204 No Content\r\n\r\n", 204, "", false},
        {"to the connection's end", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", 200, "until the end",
         false},
        {"a length over the bound", "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n0123456789abcdefg", 0, "", true},
        {"chunks over the bound",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n11\r\n0123456789abcdefg\r\n0\r\n\r\n", 0, "", true},
        {"an error's body over its bound", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 9\r\n\r\n012345678", 0, "",
         true},
        {"an error's body within its bound", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 8\r\n\r\n01234567", 401,
         "01234567", false},
    };
    HttpExchange::Bounds bounds;
    bounds.maxBodyBytes = 16;
    bounds.maxOtherBodyBytes = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer server({c.answer});
        const Result result = exchange(server.url(), bounds);
        EXPECT_EQ(result.tooLarge, c.tooLarge);
        // Going over a bound must also show as a network error, so a caller that looks at error()
        // alone does not take the answer for a success.
        EXPECT_EQ(result.error == QNetworkReply::NoError, !c.tooLarge);
        if (!c.tooLarge) {
            EXPECT_EQ(result.status, c.status);
            EXPECT_EQ(result.body, c.body);
        } else {
            EXPECT_TRUE(result.body.isEmpty());
        }
    }

    // The reply ends in a blank line like a real head but has no HTTP status line, so it must fail
    // as a protocol error.
    CannedServer garbage({"SSH-2.0-OpenSSH\r\n\r\n"});
    EXPECT_EQ(exchange(garbage.url()).error, QNetworkReply::ProtocolFailure);
}

// An answer that leaves its connection open lets the next exchange with the same origin use it.
TEST(HttpExchange, AKeptConnectionCarriesTheNextExchange) {
    // Neither answer says "Connection: close", so the server leaves the socket open, and a count
    // of one connection proves that the second request reused it.
    CannedServer server(
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo"});
    EXPECT_EQ(exchange(server.url()).body, "one");
    EXPECT_EQ(exchange(server.url()).body, "two");
    EXPECT_EQ(server.connections, 1);
}

} // namespace
