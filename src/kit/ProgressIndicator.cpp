/*
 * Holds one fraction and paints it as a ring or a bar in the widget's palette. The style decides
 * the size hint, the size policy and the branch paintEvent() takes, while setProgress() repaints
 * and tells assistive tools only when the clamped value changes. Mouse events pass through to
 * whatever lies beneath.
 */
#include "kit/ProgressIndicator.h"

#include "kit/AccessibleFactories.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace nuvra::kit {

namespace {
constexpr qreal kRingWidth = 3.0;
constexpr int kBarHeight = 4;
} // namespace

ProgressIndicator::ProgressIndicator(Style style, QWidget* parent) : QWidget(parent), style_(style) {
    installAccessibleFactories();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(style == Style::Bar ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ProgressIndicator::setStyle(Style style) {
    style_ = style;
    setSizePolicy(style == Style::Bar ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size hint depends on the style, so the layout has to measure again.
    updateGeometry();
    update();
}

void ProgressIndicator::setProgress(double fraction) {
    // NaN is caught first because std::clamp would let it through; infinities clamp to 0 or 1.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (clamped == progress_)
        return;
    progress_ = clamped;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, progress_ * 100.0);
        QAccessible::updateAccessibility(&event);
    }
}

QSize ProgressIndicator::sizeHint() const {
    return style_ == Style::Ring ? QSize(28, 28) : QSize(160, kBarHeight);
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor done = palette().color(QPalette::Highlight);
    const QColor rest = palette().color(QPalette::Mid);
    if (style_ == Style::Bar) {
        const QRectF bar(0, (height() - kBarHeight) / 2.0, width(), kBarHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(rest);
        painter.drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
        if (progress_ > 0) {
            QRectF filled = bar;
            // Never narrower than the bar is high, so the rounded ends stay whole: at width 160, a
            // progress of 0.01 gives 1.6, raised to 4.
            filled.setWidth(std::max<qreal>(kBarHeight, bar.width() * progress_));
            if (layoutDirection() == Qt::RightToLeft)
                filled.moveRight(bar.right());
            painter.setBrush(done);
            painter.drawRoundedRect(filled, kBarHeight / 2.0, kBarHeight / 2.0);
        }
        return;
    }
    // The pen straddles the ellipse, half its width on either side, so a 28 by 28 widget gets a 25
    // wide ring starting at 1.5.
    const qreal side = std::min(width(), height()) - kRingWidth;
    const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rest, kRingWidth));
    painter.drawEllipse(ring);
    // The negative sweep runs clockwise: 0.25 gives -1440 sixteenths, a quarter turn from the top.
    if (progress_ > 0) {
        painter.setPen(QPen(done, kRingWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt's angles are in sixteenths of a degree, counter-clockwise from three o'clock.
        painter.drawArc(ring, 90 * 16, -int(std::lround(progress_ * 360 * 16)));
    }
}

} // namespace nuvra::kit
