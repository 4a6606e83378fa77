#pragma once

#include <QString>

namespace nuvra::model {

// Announces the outcome of a user action to the banner: "EventObserver_success" (green banner)
// or "EventObserver_error" (red banner) on the default notification centre, with no object and
// the user info {"message": message}, posted synchronously on the calling thread.
class EventObserver {
public:
    static const QString kSuccessNotification;
    static const QString kErrorNotification;
    static const QString kMessageKey;

    static void postSuccess(const QString& message);
    static void postError(const QString& message);
};

} // namespace nuvra::model
