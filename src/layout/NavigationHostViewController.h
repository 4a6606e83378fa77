#pragma once

#include "app/EventAlertView.h"
#include "kit/NavigationStack.h"
#include "layout/NavigationHost.h"

namespace nuvra::layout {

// The navigation stack of the floating column windows, popups and tab columns.
class NavigationController : public kit::NavigationStack {
    Q_OBJECT
public:
    using NavigationStack::NavigationStack;
};

// A navigation container that is a NavigationHost, with the event banner in the stack's banner
// slot (42 high, 12 in from each side, resting behind the bar, 6 below it when shown). A host that
// is a window's content of its own (a floating column, a tab) makes its banner and answers it; one
// whose window already announces (a column of the tablet's strip, the settings window's stack)
// has none. Composer and media are presented over the container (the host's defaults); the base
// class has no menu.
class NavigationHostViewController : public NavigationController,
                                     public NavigationHost,
                                     public app::EventAlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kEventAlertViewHeight = kBannerHeight;
    enum class EventBanner { none, own };

    NavigationHostViewController(const model::Account& account, bool docked, EventBanner banner = EventBanner::none,
                                 QWidget* parent = nullptr);

    // None for a host without a banner of its own.
    app::EventAlertView* eventAlertView() const { return qobject_cast<app::EventAlertView*>(bannerView()); }
    void showEventAlertView(app::EventAlertView* view) override;
    void hideEventAlertView(app::EventAlertView* view) override;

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
