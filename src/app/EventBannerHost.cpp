/*
 * Makes itself the delegate of the banner it creates, so the banner's requests to appear or go end
 * in the base class's showBanner and hideBanner.
 */
#include "app/EventBannerHost.h"

namespace nuvra::app {

EventBannerHost::EventBannerHost(QWidget* content, QWidget* parent)
    : kit::BannerHost(parent), alert_(new EventAlertView()) {
    if (content)
        setContent(content);
    alert_->setDelegate(this);
    setBanner(alert_);
}

void EventBannerHost::showEventAlertView(EventAlertView*) {
    showBanner();
}

void EventBannerHost::hideEventAlertView(EventAlertView*) {
    hideBanner();
}

} // namespace nuvra::app
