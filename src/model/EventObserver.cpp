#include "model/EventObserver.h"

#include "platform/NotificationCenter.h"

namespace nuvra::model {

const QString EventObserver::kSuccessNotification = QStringLiteral("EventObserver_success");
const QString EventObserver::kErrorNotification = QStringLiteral("EventObserver_error");
const QString EventObserver::kMessageKey = QStringLiteral("message");

void EventObserver::postSuccess(const QString& message) {
    platform::NotificationCenter::defaultCenter().post(kSuccessNotification, nullptr, {{kMessageKey, message}});
}

void EventObserver::postError(const QString& message) {
    platform::NotificationCenter::defaultCenter().post(kErrorNotification, nullptr, {{kMessageKey, message}});
}

} // namespace nuvra::model
