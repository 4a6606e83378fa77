#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QAbstractSocket>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <QByteArrayView>

#include <functional>
#include <utility>

class QTcpSocket;

namespace nuvra::platform {

// One HTTP/1.1 request and its answer, on a connection kept from an earlier exchange with the same
// origin or on a new one (TLS for https, with the system's trust and no error ignored). The answer
// is read as it arrives and held to a bound before anything keeps it, whatever its status: by its
// announced length, or by the bytes counted, with a small bound for the body of a redirect or an
// error. Qt's network access manager takes in the whole body of a 401 or 407 answer, unbounded and
// unseen by its caller, for its own authentication handling before it tells anything; requests
// whose answers must stay bounded whatever they are go this way instead. A connection that closes
// before any byte of the answer (a kept one the server had dropped meanwhile) is opened again, at
// most twice. Main thread (the thread it was made on) only.
class HttpExchange : public QObject {
public:
    struct Bounds {
        qint64 maxBodyBytes = 32LL * 1024 * 1024; // the body of a success (a status under 300)
        qint64 maxOtherBodyBytes = 64LL * 1024;   // the body of a redirect or an error
        int idleTimeoutMs = 60000;                // no byte moved for this long fails the exchange
        int deadlineMs = 0; // when above 0: not finished this long after its start, it fails as timed out
    };

    // The request's address, its raw headers and the body to send; a Host and a Content-Length are
    // written by the exchange.
    HttpExchange(const QNetworkRequest& request, QByteArray verb, QByteArray body, Bounds bounds);
    ~HttpExchange() override;
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // Called once the answer's head has come (an interim one aside), before its body: the status
    // and headers can be read, and abort() called. Set before start().
    void setHeadHandler(std::function<void()> handler) { onHead_ = std::move(handler); }
    // When set, the body of a success goes to `receiver` a piece at a time as it arrives instead of
    // being kept (still held to its bound); false from it ends the exchange as cancelled. The body
    // of a redirect or an error is kept as ever. Neither may delete the exchange. Set before start().
    void setBodyReceiver(std::function<bool(QByteArrayView)> receiver) { bodyReceiver_ = std::move(receiver); }

    // Sends the request; `finished` is called once, when the answer is whole or the exchange
    // failed (within abort() too).
    void start(std::function<void()> finished);
    // Ends the exchange as cancelled (QNetworkReply::OperationCanceledError), its connection closed.
    void abort();
    bool isFinished() const { return finished_; }

    const QUrl& url() const { return url_; }
    // NoError once a whole answer came, whatever its status.
    QNetworkReply::NetworkError error() const { return error_; }
    const QString& errorString() const { return errorString_; }
    // The answer's body passed its bound: the exchange failed, and nothing of the body is kept.
    bool tooLarge() const { return tooLarge_; }
    // The bound that applies to the answer's status (before a status came: a success's).
    qint64 bodyBound() const;
    int statusCode() const { return status_; } // 0 until the status line came
    const QList<QPair<QByteArray, QByteArray>>& rawHeaderPairs() const { return headers_; }
    QByteArray rawHeader(const QByteArray& name) const;
    QByteArray takeBody() { return std::exchange(body_, {}); }

    // The number of bytes of answers (heads and bodies) the exchanges made so far have taken from
    // their connections, for tests to see that a bound held.
    static qint64 bytesTakenInAll();

private:
    enum class Phase { head, fixedBody, chunkSize, chunkData, chunkTrailer, untilClose, done };

    void connectSocket();
    void sendRequest();
    void readAnswer();
    // Takes apart what was read, as far as it goes; false once the exchange has finished.
    bool parse();
    bool parseHead();
    bool appendBody(qint64 bytes);
    // Takes what has arrived of the remaining_ bytes of the body or of its chunk: none yet
    // (waiting), some (remaining_ counts down), or the exchange ended at the body's bound.
    enum class Take { waiting, some, ended };
    Take takeRemaining();
    void socketEnded(QAbstractSocket::SocketError socketError);
    void complete();
    void fail(QNetworkReply::NetworkError error, const QString& text);
    void refuseTooLarge();
    void finish();
    void releaseSocket(bool keep);
    QString originKey() const;

    QUrl url_;
    QNetworkRequest request_;
    QByteArray verb_;
    QByteArray requestBody_;
    Bounds bounds_;
    std::function<void()> onFinished_;
    std::function<void()> onHead_;
    std::function<bool(QByteArrayView)> bodyReceiver_;
    QPointer<QTcpSocket> socket_;
    QTimer idle_;
    QTimer deadline_;
    int attempts_ = 0;
    bool reused_ = false;

    Phase phase_ = Phase::head;
    QByteArray in_;          // read from the connection, not yet taken apart
    qint64 answerBytes_ = 0; // of this attempt's answer, head included
    qint64 remaining_ = 0;   // of the fixed body or the current chunk
    bool keepAlive_ = false;
    int status_ = 0;
    QList<QPair<QByteArray, QByteArray>> headers_;
    QByteArray body_;
    qint64 bodyBytes_ = 0; // of this attempt's body, kept or handed on
    bool tooLarge_ = false;
    bool finished_ = false;
    QNetworkReply::NetworkError error_ = QNetworkReply::NoError;
    QString errorString_;
};

} // namespace nuvra::platform
