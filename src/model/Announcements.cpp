#include "model/Announcements.h"

#include "platform/NotificationCenter.h"

namespace nuvra::model {

void Announcements::postSuccess(const QString& message) {
    post(kSuccessNotification, {{kMessageKey, message}});
}

void Announcements::postError(const QString& message) {
    post(kErrorNotification, {{kMessageKey, message}});
}

void Announcements::post(const QString& name, const QVariantMap& userInfo) {
    platform::NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
}

} // namespace nuvra::model
