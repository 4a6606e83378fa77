#include "app/UnheardAnnouncement.h"

#include "app/EventAlertView.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QWidget>

#include <vector>

namespace nuvra::app {

namespace {

const QString kMessage = QStringLiteral("message");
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
        for (const QString& name :
             {EventObserver::kStatusPosted, EventObserver::kStatusUpdateError, EventObserver::kMessageError,
              EventObserver::kGenericSuccess, EventObserver::kGenericError})
            tokens->push_back(center.addObserver(name, [name](const platform::Notification& notification) {
                if (const auto announced = EventObserver::announcement(name, notification.userInfo))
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
    platform::NotificationCenter::defaultCenter().post(
        success ? EventObserver::kGenericSuccess : EventObserver::kGenericError, nullptr, {{kMessage, message}});
}

} // namespace nuvra::app
