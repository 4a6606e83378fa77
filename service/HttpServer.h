#pragma once

#include "HttpTypes.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace nuvra::service {

// A small HTTP/1.1 server on one loopback port: Content-Length and chunked request bodies,
// keep-alive, one request at a time per connection. Handlers run on the event loop's thread.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return server_.serverPort(); }

    static QByteArray reasonPhrase(int status);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void send(QTcpSocket* socket, const HttpResponse& response, bool keepAlive);
    void drip(QTcpSocket* socket, const QByteArray& body, int bytesPerSecond, bool close);
    // After the body: closes the connection, or reads the next request on it.
    void finishAnswer(QTcpSocket* socket, bool close);

    Handler handler_;
    QTcpServer server_;
};

} // namespace nuvra::service
