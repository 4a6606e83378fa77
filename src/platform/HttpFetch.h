#pragma once

#include "platform/HttpExchange.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace nuvra::platform {

// A GET of an address outside the service's API (a picture, a video, a page, a file), made through
// HttpExchange: every answer, whatever its status, is held to its bound as it arrives, the body of a
// redirect or an error to the small one, before anything keeps it. The first address and every hop
// of a redirect are held to the address policy (isAllowedNetworkAddress, isAllowedRedirect), at most
// kMaxRedirects of them; a refused hop is never asked. The request's own headers go only to the
// origin of its first address. A fetch ends at its deadline from start(), its redirects included,
// however its bytes trickle in. Main thread only.
class HttpFetch : public QObject {
public:
    enum class Failure {
        none,
        refusedAddress,   // the first address is not one the app fetches
        refusedRedirect,  // a redirect named one the policy refuses: refusedRedirect() tells it
        tooManyRedirects, // more than kMaxRedirects
        tooLarge,         // the body passed the bound of its status (bodyBound())
        deadline,         // not finished at the deadline from its start
        cancelled,        // abort(), or the body's receiver asked to stop
        network,          // the connection failed, stalled or spoke no HTTP: error(), errorString()
    };
    struct Options {
        HttpExchange::Bounds bounds;                      // deadlineMs counts from start(), across hops
        QList<std::pair<QByteArray, QByteArray>> headers; // sent to the first address's origin only
        bool followRedirects = true;                      // false: a redirect's answer is the answer
    };

    HttpFetch(const QUrl& url, Options options, QObject* parent = nullptr);
    // Ends a fetch under way; finished is not called then.
    ~HttpFetch() override;
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    // Called when the head of the answer that ends the fetch has come (not that of a redirect it
    // follows), before its body; abort() may be called from it. Set before start().
    void setHeadHandler(std::function<void()> handler) { onHead_ = std::move(handler); }
    // A success's body goes here a piece at a time instead of being kept (see HttpExchange).
    void setBodyReceiver(std::function<bool(QByteArrayView)> receiver) { bodyReceiver_ = std::move(receiver); }

    // Sends the request (once Qt's TLS backend is loaded, for https, so the main thread never loads
    // it); `finished` is called once, never from inside start(), when the answer is whole or the
    // fetch failed (within abort() too). The fetch may be deleted with deleteLater() from it.
    void start(std::function<void()> finished);
    void abort();
    bool isRunning() const { return started_ && !finished_; }

    // The address of the current hop: after a redirect, the one it went to.
    const QUrl& url() const { return url_; }
    Failure failure() const { return failure_; }
    QNetworkReply::NetworkError error() const { return error_; }
    const QString& errorString() const { return errorString_; }
    const std::optional<QUrl>& refusedRedirect() const { return refused_; }
    // The answer's, once its head came (also when its body then failed); 0 before.
    int statusCode() const { return status_; }
    QByteArray rawHeader(const QByteArray& name) const;
    // The announced length of the answer's body, when it gave one.
    std::optional<qint64> contentLength() const;
    qint64 bodyBound() const { return bodyBound_; }
    QByteArray takeBody() { return std::exchange(body_, {}); }

private:
    void sendHop();
    void takeHead(HttpExchange* exchange);
    void hopFinished(HttpExchange* exchange);
    void follow(const QUrl& next);
    void fail(Failure failure, QNetworkReply::NetworkError error, const QString& text);
    void dropExchange();
    void finish();

    QUrl firstUrl_;
    QUrl url_;
    Options options_;
    std::function<void()> onFinished_;
    std::function<void()> onHead_;
    std::function<bool(QByteArrayView)> bodyReceiver_;
    QPointer<HttpExchange> exchange_;
    QTimer deadline_;
    int redirects_ = 0;
    bool started_ = false;
    bool finished_ = false;

    Failure failure_ = Failure::none;
    QNetworkReply::NetworkError error_ = QNetworkReply::NoError;
    QString errorString_;
    std::optional<QUrl> refused_;
    int status_ = 0;
    QList<QPair<QByteArray, QByteArray>> headers_;
    qint64 bodyBound_ = 0;
    QByteArray body_;
};

} // namespace nuvra::platform
