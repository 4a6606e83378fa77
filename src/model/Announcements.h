#pragma once

#include <QString>
#include <QVariantMap>

namespace nuvra::model {

// The announcements of a user action's outcome, each named here once, posted on the default
// notification centre with no object, synchronously on the calling thread. The banner listens for
// them (app::EventBannerListener):
//  - "EventObserver_success" and "EventObserver_error", {"message": message}: a green or red banner;
//  - "statusPosted", {"status": the new Status or its display text}: a tweet was posted;
//  - "statusUpdateError", {"error": …}: a tweet could not be posted;
//  - "MuteFilterCreated": a mute filter was made from a status or a user;
//  - "ConversationViewController_messageError", {"text": …}: a direct message failed.
class Announcements {
public:
    static inline const QString kSuccessNotification = QStringLiteral("EventObserver_success");
    static inline const QString kErrorNotification = QStringLiteral("EventObserver_error");
    static inline const QString kStatusPosted = QStringLiteral("statusPosted");
    static inline const QString kStatusUpdateError = QStringLiteral("statusUpdateError");
    static inline const QString kMuteFilterCreated = QStringLiteral("MuteFilterCreated");
    static inline const QString kMessageError = QStringLiteral("ConversationViewController_messageError");
    static inline const QString kMessageKey = QStringLiteral("message");

    static void postSuccess(const QString& message);
    static void postError(const QString& message);
    // One of the named announcements with its user info.
    static void post(const QString& name, const QVariantMap& userInfo = {});
};

} // namespace nuvra::model
