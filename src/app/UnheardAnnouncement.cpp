#include "app/UnheardAnnouncement.h"
#include "model/Announcements.h"

#include "app/EventAlertView.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QWidget>

#include <vector>

namespace nuvra::app {

namespace {

const QString kMessage = QStringLiteral("message"); // of the kept record
const QString kSuccess = QStringLiteral("success");

bool anyWindowOpen() {
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() == Qt::Window)
            return true;
    return false;
}

void keepUnlessSeen(const EventAnnouncement& announcement) {
    if (anyWindowOpen())
        return;
    platform::settings::setUnheardAnnouncement(
        QVariantMap{{kMessage, announcement.message}, {kSuccess, announcement.success}});
}

} // namespace

void UnheardAnnouncement::listen() {
    // For the life of the process (the centre outlives every banner).
    static auto* observations = [] {
        auto* tokens = new std::vector<platform::NotificationToken>();
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const QString& name : {model::Announcements::kStatusPosted, model::Announcements::kStatusUpdateError,
                                    model::Announcements::kMessageError, model::Announcements::kSuccessNotification,
                                    model::Announcements::kErrorNotification})
            tokens->push_back(center.addObserver(name, [name](const platform::Notification& notification) {
                if (const auto announced = EventBannerListener::announcement(name, notification.userInfo))
                    platform::runOnMainNowOrLater([announcement = *announced] { keepUnlessSeen(announcement); });
            }));
        return tokens;
    }();
    (void)observations;
}

void UnheardAnnouncement::tellAgain() {
    const std::optional<QVariantMap> kept = platform::settings::unheardAnnouncement();
    if (!kept)
        return;
    platform::settings::setUnheardAnnouncement(std::nullopt);
    const QString message = kept->value(kMessage).toString();
    if (message.isEmpty())
        return;
    const bool success = kept->value(kSuccess).toBool();
    if (success)
        model::Announcements::postSuccess(message);
    else
        model::Announcements::postError(message);
}

} // namespace nuvra::app
