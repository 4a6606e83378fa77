/*
 * Sets up a navigation stack that acts as its own route host, with an event banner if asked for.
 * The alert has this object as its delegate, and its show and hide requests move the banner only
 * when it is the view in the slot.
 */
#include "layout/NavigationHostViewController.h"

namespace nuvra::layout {

NavigationHostViewController::NavigationHostViewController(const model::Account& account, bool docked,
                                                           EventBanner banner, QWidget* parent)
    : NavigationController(parent), account_(account), docked_(docked) {
    setObjectName(QStringLiteral("NavigationHostViewController"));
    if (banner == EventBanner::own) {
        auto* alert = new app::EventAlertView();
        alert->setDelegate(this);
        setBannerView(alert);
    }
}

void NavigationHostViewController::showEventAlertView(app::EventAlertView* view) {
    if (view == bannerView())
        showBanner();
}

void NavigationHostViewController::hideEventAlertView(app::EventAlertView* view) {
    if (view == bannerView())
        hideBanner();
}

} // namespace nuvra::layout
