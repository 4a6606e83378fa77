/*
 * Measures and paints scroll bars itself and leaves other controls and metrics to the proxied
 * style. The thumb's geometry is worked out in subControlRect alone, and drawComplexControl asks
 * it for the slider's rectangle, so the painted thumb follows the one reported to callers. Nothing
 * is remembered between calls except the one instance that shared() creates on demand.
 */
#include "kit/ScrollIndicatorStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionSlider>

namespace nuvra::kit {

namespace {
constexpr int kExtent = 12;
constexpr int kMinimumThumb = 32;
constexpr int kThumbInset = 3;
} // namespace

ScrollIndicatorStyle::ScrollIndicatorStyle() : QProxyStyle(nullptr) {}

// The application object owns the style and deletes it; the QPointer then reads null instead of
// dangling.
ScrollIndicatorStyle* ScrollIndicatorStyle::shared() {
    static QPointer<ScrollIndicatorStyle> style;
    if (!style) {
        style = new ScrollIndicatorStyle;
        style->setParent(qApp);
    }
    return style;
}

int ScrollIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return kExtent;
    case PM_ScrollBarSliderMin: return kMinimumThumb;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect ScrollIndicatorStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                           SubControl subControl, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect track = bar->rect;
    const bool vertical = bar->orientation == Qt::Vertical;
    const int length = vertical ? track.height() : track.width();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    // The thumb takes the page's share of the content: on a track of 400 with a range of 1600 and
    // a page of 400 it is 400 * 400 / 2000 = 80 long. A range of 19600 would give 8, raised to 32.
    // The product is taken in 64 bits as it can pass an int, and the lower bound shrinks with a
    // track under 32 because std::clamp needs its bounds in order.
    const int thumbLength =
        range <= 0 ? length
                   : std::clamp(int(qint64(length) * bar->pageStep / std::max<qint64>(1, range + bar->pageStep)),
                                std::min(kMinimumThumb, length), length);
    // The thumb travels over the track it leaves free, 320 in that example, so position 800 of
    // 1600 puts it at 160.
    const int thumbStart =
        sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumbLength, bar->upsideDown);
    auto along = [&](int start, int size) {
        return vertical ? QRect(track.left(), track.top() + start, track.width(), size)
                        : QRect(track.left() + start, track.top(), size, track.height());
    };
    switch (subControl) {
    case SC_ScrollBarGroove: return track;
    case SC_ScrollBarSlider: return along(thumbStart, thumbLength);
    case SC_ScrollBarSubPage: return along(0, thumbStart);
    case SC_ScrollBarAddPage: return along(thumbStart + thumbLength, length - thumbStart - thumbLength);
    default: // no arrow buttons, no first and last buttons
        return QRect();
    }
}

void ScrollIndicatorStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->fillRect(bar->rect, bar->palette.color(QPalette::Base));
    if (bar->maximum <= bar->minimum)
        return;
    // The inset narrows the painting only: a bar 12 wide shows a thumb 6 wide with a radius of 3,
    // while the slider's rectangle keeps the full width.
    const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget)
                            .adjusted(kThumbInset, kThumbInset, -kThumbInset, -kThumbInset);
    if (thumb.isEmpty())
        return;
    const bool active =
        (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
    QColor color = bar->palette.color(QPalette::WindowText);
    color.setAlphaF(active ? 0.55f : 0.3f);
    const qreal radius = (bar->orientation == Qt::Vertical ? thumb.width() : thumb.height()) / 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(QRectF(thumb), radius, radius);
    painter->restore();
}

} // namespace nuvra::kit
