#pragma once

#include "app/AccountDelegate.h"
#include "app/EventAlertView.h"
#include "layout/SidebarViewControllerDelegate.h"
#include "model/Account.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QWidget>

#include <vector>

namespace nuvra::layout {

class SidebarResizer;
class SidebarViewController;

// What the two layouts of the main window (the column strip and the compact window) have in
// common: the sidebar container on the left with its drag handle, the content area to its right,
// and the window's event banner, which slides up from under the bottom edge until its centre is
// level with the sidebar's compose button (or, too tall for that, until its bottom is inside). A layout answers the sidebar's requests
// (SidebarViewControllerDelegate) and lays out its own content; the rest is done here.
class DesktopWindowLayout : public QWidget, public SidebarViewControllerDelegate, public app::EventAlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kBannerX = 100;
    static constexpr int kBannerMaxWidth = 300;
    // The least room left under a banner too tall to rest centred on the compose button.
    static constexpr int kBannerBottomMargin = 8;

    const model::Account& account() const { return account_; }
    // Handed on to the sidebar container and the sidebar it hosts.
    void setAccountDelegate(app::AccountDelegate* delegate);
    SidebarViewController* sidebarViewController() const { return sidebarViewController_; }
    SidebarResizer* sidebarResizer() const { return sidebarResizer_; }
    int sidebarWidth() const { return sidebarWidth_; }
    app::EventAlertView* eventAlertView() const { return eventAlertView_; }
    // Where the banner's centre rests while shown: the compose button's centre in this widget, or
    // 0 while the container hosts no sidebar.
    int composeButtonMidY() const;

    void showEventAlertView(app::EventAlertView* banner) override;
    void hideEventAlertView(app::EventAlertView* banner) override;

    void didTapCompose(QWidget* sidebar) override;

protected:
    DesktopWindowLayout(const model::Account& account, bool canAddColumns, QWidget* parent);

    // Places the layout's own content in the area right of the sidebar.
    virtual void layoutContent(const QRect& area) = 0;
    // The parts of the content the Tab key goes through one after another, in reading order (the
    // columns from left to right); none: the content is one part.
    virtual std::vector<QWidget*> contentFocusParts() const { return {}; }
    // Tab and Shift+Tab go in reading order, whatever order the widgets were made in: the sidebar,
    // then each part of the content, and within a part from top to bottom and left to right.
    bool focusNextPrevChild(bool next) override;
    void layoutChildren();
    void resizeEvent(QResizeEvent* event) override;

    model::Account account_;

private:
    void setSidebarWidth(int width);
    QPropertyAnimation* startBannerSlide(QWidget* banner, const QPoint& to);

    SidebarViewController* sidebarViewController_;
    SidebarResizer* sidebarResizer_;
    int sidebarWidth_;
    app::EventAlertView* eventAlertView_;
    QPointer<QPropertyAnimation> bannerSlide_;
};

} // namespace nuvra::layout
