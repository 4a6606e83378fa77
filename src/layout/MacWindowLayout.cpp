/*
 * Lays out a window with a sidebar, a drag handle and a content area that the derived class fills,
 * and slides an announcement banner over them. Dragging the handle changes sidebarWidth_, from
 * which layoutChildren derives the geometry of all three. Showing and hiding the banner share one
 * animation slot, so the later request takes over from the earlier one.
 */
#include "layout/MacWindowLayout.h"

#include "app/SceneOpeners.h"
#include "layout/SidebarProvider.h"
#include "layout/SidebarResizer.h"
#include "layout/SidebarViewController.h"
#include "platform/ui/Motion.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include <algorithm>

namespace nuvra::layout {

namespace {

// Milliseconds for a banner slide, in either direction.
constexpr int kSlideMs = 300;

} // namespace

MacWindowLayout::MacWindowLayout(const model::Account& account, bool canAddColumns, QWidget* parent)
    : QWidget(parent),
      account_(account),
      sidebarViewController_(new SidebarViewController(account, canAddColumns, this)),
      sidebarResizer_(new SidebarResizer(this)),
      sidebarWidth_(storedSidebarWidth()),
      eventAlertView_(new app::EventAlertView(this)) {
    // The callback is held by the resizer, so it checks through a weak pointer that the layout
    // still exists.
    QPointer<MacWindowLayout> weak(this);
    sidebarResizer_->onResize = [weak](int width) {
        if (weak)
            weak->setSidebarWidth(width);
    };
    // Out of sight until an announcement comes.
    eventAlertView_->hide();
    eventAlertView_->setDelegate(this);
    sidebarViewController_->setDelegate(this);
}

void MacWindowLayout::setAccountDelegate(app::AccountDelegate* delegate) {
    sidebarViewController_->setAccountDelegate(delegate);
}

// The width is taken as given; this method neither limits it nor stores it in the settings.
void MacWindowLayout::setSidebarWidth(int width) {
    sidebarWidth_ = width;
    layoutChildren();
}

void MacWindowLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void MacWindowLayout::layoutChildren() {
    sidebarViewController_->setGeometry(0, 0, sidebarWidth_, height());
    // A window 1000 wide with a sidebar of 240 leaves 760 for the content; one narrower than its
    // sidebar leaves 0 instead of a negative width.
    layoutContent(QRect(sidebarWidth_, 0, std::max(0, width() - sidebarWidth_), height()));
    // The handle straddles the sidebar's edge, half on either side, and so overlaps the content.
    sidebarResizer_->setGeometry(sidebarWidth_ - SidebarResizer::handleWidth / 2, 0, SidebarResizer::handleWidth,
                                 height());
    // The handle stays above the columns' edge, the banner above everything.
    sidebarResizer_->raise();
    if (eventAlertView_->isVisible())
        eventAlertView_->raise();
}

int MacWindowLayout::composeButtonMidY() const {
    // The provider knows the button's height within its sidebar, so the value is mapped to this
    // widget's coordinates. With no sidebar the result is 0, which centres a banner on the top
    // edge.
    const SidebarProvider* provider = sidebarViewController_->currentProvider();
    QWidget* sidebar = sidebarViewController_->currentSidebar();
    if (!provider || !sidebar)
        return 0;
    return sidebar->mapTo(this, QPoint(0, provider->composeButtonMidY())).y();
}

void MacWindowLayout::showEventAlertView(app::EventAlertView* banner) {
    if (banner->parentWidget() != this)
        banner->setParent(this);
    banner->adjustSize();
    const QSize fitted = banner->sizeHint();
    const int width = std::min(fitted.width(), bannerMaxWidth);
    // Text that wraps needs more height when the width is cut to the maximum, so the height is
    // asked for again at the final width.
    const int height = banner->hasHeightForWidth() ? banner->heightForWidth(width) : fitted.height();
    // From just under the bottom edge; a banner already in view moves on from where it is.
    const int startY = banner->isVisible() ? banner->y() : this->height();
    banner->setGeometry(bannerX, startY, width, height);
    banner->setVisible(true); // (its show() is the announcement's)
    banner->raise();
    // The target is a top edge, so half the height comes off the button's centre: a centre of 560
    // and a height of 60 give a top of 530.
    platform::ui::startAnimation(startBannerSlide(banner, QPoint(bannerX, composeButtonMidY() - height / 2)));
}

void MacWindowLayout::hideEventAlertView(app::EventAlertView* banner) {
    // isHidden reports an explicit hide, so a banner that is merely inside an unshown window is
    // still slid out and hidden.
    if (banner->isHidden())
        return;
    QPropertyAnimation* slide = startBannerSlide(banner, QPoint(banner->x(), height()));
    QPointer<QWidget> weak(banner);
    // Stopping a slide midway does not emit finished, so a show that interrupts this one keeps the
    // banner visible.
    connect(slide, &QPropertyAnimation::finished, banner, [weak] {
        if (weak)
            weak->hide();
    });
    platform::ui::startAnimation(slide);
}

QPropertyAnimation* MacWindowLayout::startBannerSlide(QWidget* banner, const QPoint& to) {
    // One move at a time: a hide overtaken by a show must not hide the banner at its end.
    if (bannerSlide_)
        bannerSlide_->stop();
    // No start value is set, so the slide begins at the banner's position when it starts. The
    // caller starts it, which leaves time to connect to finished first; the banner owns it.
    auto* slide = new QPropertyAnimation(banner, "pos", banner);
    slide->setDuration(kSlideMs);
    slide->setEndValue(to);
    bannerSlide_ = slide;
    return slide;
}

void MacWindowLayout::didTapCompose(QWidget*) {
    app::SceneOpeners::openComposeWindow(account_);
}

} // namespace nuvra::layout
