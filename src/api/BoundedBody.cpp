/*
 * Collects a reply's body through its signals and drops it as soon as the announced or received
 * length passes the bound.
 */
#include "api/BoundedBody.h"

#include <QNetworkReply>

#include <utility>

namespace nuvra::api {

std::shared_ptr<BoundedBody> BoundedBody::read(QNetworkReply* reply, qint64 maxBytes) {
    auto body = std::make_shared<BoundedBody>(maxBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            body->refuseLarger(reply, announced);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] { body->readAvailable(reply); });
    return body;
}

std::optional<QByteArray> BoundedBody::take(QNetworkReply* reply) {
    readAvailable(reply);
    if (tooLarge_)
        return std::nullopt;
    return std::exchange(bytes_, {});
}

void BoundedBody::readAvailable(QNetworkReply* reply) {
    if (tooLarge_)
        return;
    // Reads at most one byte past the bound: with a bound of 10 and 4 bytes held, up to 7 more,
    // enough to show the excess without storing it.
    bytes_.append(reply->read(maxBytes_ + 1 - bytes_.size()));
    refuseLarger(reply, bytes_.size() + reply->bytesAvailable());
}

void BoundedBody::refuseLarger(QNetworkReply* reply, qint64 bytes) {
    if (bytes <= maxBytes_ || tooLarge_)
        return;
    // Set before abort(), which emits finished() at once: a handler calling take() from there must
    // already find the body refused.
    tooLarge_ = true;
    bytes_.clear();
    reply->abort();
}

} // namespace nuvra::api
