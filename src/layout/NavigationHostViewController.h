#pragma once

#include "layout/NavigationHost.h"
#include "kit/NavigationStack.h"

namespace nuvra::layout {

// The navigation stack of the floating column windows, popups and tab columns.
class NavigationController : public kit::NavigationStack {
    Q_OBJECT
public:
    using NavigationStack::NavigationStack;
};

// A navigation container that is a NavigationHost, with the event banner in the stack's banner
// slot (42 high, 12 in from each side, resting behind the bar, 6 below it when shown). The banner
// view itself belongs to the application shell, which hands it in; it calls showEventAlertView()
// and hideEventAlertView() when it has something to say. Composer and media are presented over the
// container (the host's defaults); the base class has no menu.
class NavigationHostViewController : public NavigationController, public NavigationHost {
    Q_OBJECT
public:
    static constexpr int eventAlertViewHeight = bannerHeight;

    NavigationHostViewController(const model::Account& account, bool docked, QWidget* parent = nullptr);

    void setEventAlertView(QWidget* view) { setBannerView(view); }
    QWidget* eventAlertView() const { return bannerView(); }
    void showEventAlertView() { showBanner(); }
    void hideEventAlertView() { hideBanner(); }

    const model::Account& account() const override { return account_; }
    bool docked() const override { return docked_; }
    QWidget* hostWidget() override { return this; }
    void push(QWidget* screen) override { NavigationStack::push(screen, true); }
    void showMenu() override {}

private:
    model::Account account_;
    bool docked_;
};

} // namespace nuvra::layout
