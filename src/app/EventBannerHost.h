#pragma once

#include "app/EventAlertView.h"
#include "kit/BannerHost.h"

namespace nuvra::app {

// A window content with the event banner over its top edge: the host every window content that
// announces outcomes puts around itself. It owns its banner and answers the banner's show and hide.
class EventBannerHost : public kit::BannerHost, public EventAlertViewDelegate {
    Q_OBJECT
public:
    explicit EventBannerHost(QWidget* content = nullptr, QWidget* parent = nullptr);

    EventAlertView* eventAlertView() const { return alert_; }

    void showEventAlertView(EventAlertView* view) override;
    void hideEventAlertView(EventAlertView* view) override;

private:
    EventAlertView* alert_;
};

} // namespace nuvra::app
