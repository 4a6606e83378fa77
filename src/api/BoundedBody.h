#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

class QNetworkReply;

namespace nuvra::api {

// A reply's body read as it arrives and held to a bound: a longer announced length, or more bytes
// than the bound, aborts the reply and marks the body too large, with nothing of it kept. Made
// and read on the reply's thread; it lives as long as whoever holds it, the reply's handlers too.
class BoundedBody {
public:
    static std::shared_ptr<BoundedBody> read(QNetworkReply* reply, qint64 maxBytes);

    // Once the reply has finished: the whole body, or nothing when it passed the bound.
    std::optional<QByteArray> take(QNetworkReply* reply);
    bool tooLarge() const { return tooLarge_; }
    qint64 maxBytes() const { return maxBytes_; }

    explicit BoundedBody(qint64 maxBytes) : maxBytes_(maxBytes) {}

private:
    void readAvailable(QNetworkReply* reply);
    void refuseLarger(QNetworkReply* reply, qint64 bytes);

    QByteArray bytes_;
    qint64 maxBytes_;
    bool tooLarge_ = false;
};

} // namespace nuvra::api
