#include "app/EventBannerHost.h"

EventBannerHost::EventBannerHost(QWidget* content, QWidget* parent)
    : platform::BannerHost(parent), alert_(new EventAlertView()) {
    if (content)
        setContent(content);
    alert_->setDelegate(this);
    setBanner(alert_);
}

void EventBannerHost::showEventAlertView(EventAlertView*) { showBanner(); }

void EventBannerHost::hideEventAlertView(EventAlertView*) { hideBanner(); }
