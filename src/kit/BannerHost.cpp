/*
 * Keeps the content filling the host and a banner above it, whose height on screen follows from
 * one fraction, visible_. Showing and hiding flip shown_ and run the same animation from the
 * current fraction to 1 or 0. Animation steps, resizes and new children all go through place(),
 * which sets the geometry.
 */
#include "kit/BannerHost.h"

#include "kit/Motion.h"

#include <QResizeEvent>
#include <QVariantAnimation>

namespace nuvra::kit {

BannerHost::BannerHost(QWidget* parent) : QWidget(parent), slide_(new QVariantAnimation(this)) {
    slide_->setDuration(kAnimationMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        visible_ = value.toReal();
        place();
    });
    // The slide down finishes here too, so shown_ tells the two apart; the banner is hidden only
    // once it is out of view.
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        if (!shown_ && banner_)
            banner_->hide();
    });
}

void BannerHost::setContent(QWidget* content) {
    if (content_ == content)
        return;
    delete content_.data();
    content_ = content;
    if (content_) {
        // setParent() hides a widget, so it has to be shown again; lowering it keeps it under a
        // banner set earlier.
        content_->setParent(this);
        content_->show();
        content_->lower();
    }
    place();
}

void BannerHost::setBanner(QWidget* banner) {
    if (banner_ == banner)
        return;
    delete banner_.data();
    banner_ = banner;
    if (banner_) {
        banner_->setParent(this);
        // A banner set while one is shown appears in its place at once, without a slide.
        banner_->setVisible(shown_);
        banner_->raise();
    }
    place();
}

QRect BannerHost::bannerFrame() const {
    if (!banner_)
        return {};
    const QSize hint = banner_->sizeHint();
    // In a host 300 wide, a banner that wants 400 gets 276 and starts at 12.
    const int w = std::min(hint.width(), std::max(0, width() - 2 * kTopMargin));
    // A banner narrower than it would like grows in height when it can, wrapping its text.
    const int h = banner_->hasHeightForWidth() ? banner_->heightForWidth(w) : hint.height();
    return QRect((width() - w) / 2, kTopMargin, w, h);
}

void BannerHost::showBanner() {
    if (!banner_)
        return;
    banner_->show();
    banner_->raise();
    if (shown_) {
        place(); // the text may have changed its size
        return;
    }
    shown_ = true;
    slide_->stop();
    if (reducedMotion()) {
        visible_ = 1;
        place();
        return;
    }
    // Starting from the current fraction lets a slide reverse midway without a jump.
    slide_->setStartValue(visible_);
    slide_->setEndValue(1.0);
    slide_->start();
}

void BannerHost::hideBanner() {
    if (!shown_)
        return;
    shown_ = false;
    slide_->stop();
    // A banner that is not on screen has nothing to slide, so it goes straight to the hidden
    // state.
    if (reducedMotion() || !banner_ || !banner_->isVisible()) {
        visible_ = 0;
        place();
        if (banner_)
            banner_->hide();
        return;
    }
    slide_->setStartValue(visible_);
    slide_->setEndValue(0.0);
    slide_->start();
}

void BannerHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void BannerHost::place() {
    if (content_)
        content_->setGeometry(rect());
    if (banner_) {
        QRect frame = bannerFrame();
        // The 4 extra pixels keep the banner clear of the edge. For a height of 40 it travels from
        // -44 to 12, and at a fraction of 0.5 its top is at -16.
        const int hiddenTop = -frame.height() - 4;
        frame.moveTop(int(hiddenTop + (frame.top() - hiddenTop) * visible_));
        banner_->setGeometry(frame);
    }
}

} // namespace nuvra::kit
