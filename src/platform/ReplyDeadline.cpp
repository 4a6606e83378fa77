/*
 * Aborts a network reply that runs too long and marks it, so that its handlers can tell this from
 * other failures.
 */
#include "platform/ReplyDeadline.h"

#include <QNetworkReply>
#include <QTimer>

namespace nuvra::platform {

namespace {

constexpr char kPassedProperty[] = "nuvraPassedDeadline";

} // namespace

void endAtDeadline(QNetworkReply* reply, std::chrono::milliseconds after) {
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] {
        if (reply->isFinished())
            return;
        // Set first, because abort() emits finished() and its handlers may ask passedDeadline().
        reply->setProperty(kPassedProperty, true);
        reply->abort();
    });
    deadline->start(after);
}

bool passedDeadline(const QNetworkReply* reply) {
    return reply->property(kPassedProperty).toBool();
}

} // namespace nuvra::platform
