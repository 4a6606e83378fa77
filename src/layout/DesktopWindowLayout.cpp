#include "layout/DesktopWindowLayout.h"

#include "app/SceneOpeners.h"
#include "layout/SidebarProvider.h"
#include "layout/SidebarResizer.h"
#include "layout/SidebarViewController.h"
#include "kit/Motion.h"
#include "kit/ReadingOrder.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include <algorithm>

namespace nuvra::layout {

namespace {

constexpr int kSlideMs = 300;

bool takesTabFocus(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && widget->isEnabled() &&
           widget->isVisibleTo(widget->window());
}

} // namespace

DesktopWindowLayout::DesktopWindowLayout(const model::Account& account, bool canAddColumns, QWidget* parent)
    : QWidget(parent),
      account_(account),
      sidebarViewController_(new SidebarViewController(account, canAddColumns, this)),
      sidebarResizer_(new SidebarResizer(this)),
      sidebarWidth_(storedSidebarWidth()),
      eventAlertView_(new app::EventAlertView(this)) {
    sidebarResizer_->onResize = platform::guarded(this, [this](int width) { setSidebarWidth(width); });
    // Out of sight until an announcement comes.
    eventAlertView_->hide();
    eventAlertView_->setDelegate(this);
    sidebarViewController_->setDelegate(this);
}

void DesktopWindowLayout::setAccountDelegate(app::AccountDelegate* delegate) {
    sidebarViewController_->setAccountDelegate(delegate);
}

void DesktopWindowLayout::setSidebarWidth(int width) {
    sidebarWidth_ = width;
    layoutChildren();
}

void DesktopWindowLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void DesktopWindowLayout::layoutChildren() {
    sidebarViewController_->setGeometry(0, 0, sidebarWidth_, height());
    layoutContent(QRect(sidebarWidth_, 0, std::max(0, width() - sidebarWidth_), height()));
    sidebarResizer_->setGeometry(sidebarWidth_ - SidebarResizer::kHandleWidth / 2, 0, SidebarResizer::kHandleWidth,
                                 height());
    // The handle stays above the columns' edge, the banner above everything.
    sidebarResizer_->raise();
    if (eventAlertView_->isVisible())
        eventAlertView_->raise();
}

int DesktopWindowLayout::composeButtonMidY() const {
    const SidebarProvider* provider = sidebarViewController_->currentProvider();
    QWidget* sidebar = sidebarViewController_->currentSidebar();
    if (!provider || !sidebar)
        return 0;
    return sidebar->mapTo(this, QPoint(0, provider->composeButtonMidY())).y();
}

void DesktopWindowLayout::showEventAlertView(app::EventAlertView* banner) {
    if (banner->parentWidget() != this)
        banner->setParent(this);
    banner->adjustSize();
    const QSize fitted = banner->sizeHint();
    const int width = std::min(fitted.width(), kBannerMaxWidth);
    const int height = banner->hasHeightForWidth() ? banner->heightForWidth(width) : fitted.height();
    // From just under the bottom edge; a banner already in view moves on from where it is.
    const int startY = banner->isVisible() ? banner->y() : this->height();
    banner->setGeometry(kBannerX, startY, width, height);
    banner->setVisible(true); // (its show() is the announcement's)
    banner->raise();
    // Level with the compose button; a banner of many lines rises as far as its last line needs to
    // stay inside the window.
    const int restY = std::min(composeButtonMidY() - height / 2, this->height() - kBannerBottomMargin - height);
    kit::startAnimation(startBannerSlide(banner, QPoint(kBannerX, restY)));
}

void DesktopWindowLayout::hideEventAlertView(app::EventAlertView* banner) {
    if (banner->isHidden())
        return;
    QPropertyAnimation* slide = startBannerSlide(banner, QPoint(banner->x(), height()));
    connect(slide, &QPropertyAnimation::finished, banner, [banner] { banner->hide(); });
    kit::startAnimation(slide);
}

QPropertyAnimation* DesktopWindowLayout::startBannerSlide(QWidget* banner, const QPoint& to) {
    // One move at a time: a hide overtaken by a show must not hide the banner at its end.
    if (bannerSlide_)
        bannerSlide_->stop();
    auto* slide = new QPropertyAnimation(banner, "pos", banner);
    slide->setDuration(kSlideMs);
    slide->setEndValue(to);
    bannerSlide_ = slide;
    return slide;
}

void DesktopWindowLayout::didTapCompose(QWidget*) {
    app::SceneOpeners::openComposeWindow(account_);
}

bool DesktopWindowLayout::focusNextPrevChild(bool next) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return QWidget::focusNextPrevChild(next);
    std::vector<QWidget*> parts{sidebarViewController_};
    for (QWidget* part : contentFocusParts())
        parts.push_back(part);
    const auto partOf = [&parts](const QWidget* widget) {
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i] && (parts[i] == widget || parts[i]->isAncestorOf(widget)))
                return int(i);
        return int(parts.size());
    };
    // The stops in the focus chain, and the focus among them even when it is none, by part.
    std::vector<std::pair<int, QWidget*>> stops;
    QWidget* widget = this;
    do {
        if (widget == focus || (isAncestorOf(widget) && takesTabFocus(widget)))
            stops.emplace_back(partOf(widget), widget);
        widget = widget->nextInFocusChain();
    } while (widget != this);
    // The sidebar, then the columns from left to right, each in reading order: its header's
    // controls from left to right before its list, whatever order they were made in.
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second != b.second && kit::readsBefore(a.second, b.second) && !kit::readsBefore(b.second, a.second);
    });
    const auto at =
        std::find_if(stops.begin(), stops.end(), [focus](const auto& stop) { return stop.second == focus; });
    const int count = int(stops.size());
    const int from = int(at - stops.begin());
    for (int step = 1; step < count; ++step) {
        QWidget* candidate = stops[size_t((from + (next ? step : count - step)) % count)].second;
        if (candidate != focus && takesTabFocus(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace nuvra::layout
