#include "model/EventObserver.h"

#include "platform/NotificationCenter.h"

namespace nuvra::model {

const QString EventObserver::successNotification = QStringLiteral("EventObserver_success");
const QString EventObserver::errorNotification = QStringLiteral("EventObserver_error");
const QString EventObserver::messageKey = QStringLiteral("message");

void EventObserver::postSuccess(const QString& message) {
    platform::NotificationCenter::defaultCenter().post(successNotification, nullptr, {{messageKey, message}});
}

void EventObserver::postError(const QString& message) {
    platform::NotificationCenter::defaultCenter().post(errorNotification, nullptr, {{messageKey, message}});
}

} // namespace nuvra::model
