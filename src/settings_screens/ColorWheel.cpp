/*
 * Draws a hue and saturation wheel out of dots and turns a click on it back into a color.
 * colorWheelDots lays the dots out and colorWheelPick reverses the angle, so the two must agree on
 * the direction of the hue and on the shift of each ring. Hue runs around the wheel and saturation
 * grows from the centre to the rim, while brightness is one value for the whole wheel. Painting
 * goes through a cached image, and a click reaches the delegate only if it falls inside the wheel.
 */
#include "settings_screens/ColorWheel.h"

#include "kit/Motion.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nuvra::settings_screens {

namespace {
constexpr int kMaximumRings = 100;
constexpr double kPi = std::numbers::pi;
} // namespace

// Works from the outermost ring inwards. s is the ring's share of the wheel's radius and serves as
// the saturation of its dots, 1 at the rim. A size too small for the padding gives no dots.
std::vector<ColorWheelDot> colorWheelDots(const QSizeF& size, const ColorWheelGeometry& g) {
    std::vector<ColorWheelDot> dots;
    const double wheel = std::min(size.width(), size.height()) / 2 - g.padding;
    if (wheel <= 0)
        return dots;
    const QPointF centre(size.width() / 2, size.height() / 2);
    double previous = std::max(g.maxCircleRadius, g.minCircleRadius);
    double ring = wheel;
    // The limit bounds the work even for a geometry whose rings shrink very slowly.
    for (int rings = 0; rings < kMaximumRings; ++rings) {
        const double s = ring / wheel;
        // Dots shrink with the ring down to a minimum: with a maximum of 15 and a minimum of 5, s
        // = 0.5 gives 7.5 and s = 0.2 gives 5.
        const double d = s > 0 ? std::max(g.maxCircleRadius * s, g.minCircleRadius) : g.centerRadius;
        int n = 1;
        // The arcsine needs a ratio of at most 1, so a ring smaller than a dot's diameter keeps a
        // single dot. With n = 5 the angles are 0, 90, 180, 270 and 360 degrees, four distinct
        // places.
        if (ring >= 2 * d)
            n = std::max(1, int(std::floor(g.density * kPi / std::asin(std::min(1.0, 2 * d / ring)))));
        for (int i = 0; i < n; ++i) {
            // With more than one dot the first and the last fall on the same spot (0 and 2π).
            const double a = n == 1 ? 0.0 : i * 2 * kPi / (n - 1);
            const double theta = a + g.shiftDegree * s / 180 * kPi;
            const double distance = (wheel - g.padding) * s;
            // The y axis of a widget points down, so subtracting the sine makes the hue run
            // counterclockwise. The hue is taken from a, before the shift.
            dots.push_back({QPointF(centre.x() + std::cos(theta) * distance, centre.y() - std::sin(theta) * distance),
                            d, a / (2 * kPi), s});
        }
        // With a ring of 100, both radii 15 and no inner padding, the next ring is 100 - (15 + 30)
        // = 55.
        const double next = ring - (previous + 2 * d + g.innerPadding);
        previous = d;
        if (!(next > 2 * g.centerRadius + d))
            break;
        ring = next;
    }
    return dots;
}

std::optional<ColorWheelPick> colorWheelPick(const QPointF& point, const QSizeF& size, double brightness,
                                             const ColorWheelGeometry& g) {
    const double wheel = std::min(size.width(), size.height()) / 2 - g.padding;
    const double dx = point.x() - size.width() / 2;
    const double dy = point.y() - size.height() / 2;
    const double s = std::hypot(dx, dy) / wheel;
    // Written as a negation so that NaN is refused too, as 0 / 0 gives at the centre of a wheel of
    // radius zero.
    if (!(s <= 1))
        return std::nullopt;
    double alpha = std::atan2(dy, dx);
    while (alpha < 0)
        alpha += 2 * kPi;
    // Takes the shift out again and reverses the direction. Without a shift, a point straight
    // above the centre has alpha 3π/2, so beta is π/2 and the hue 0.25.
    double beta = 2 * kPi - (g.shiftDegree * s / 180 * kPi + alpha);
    while (beta < 0)
        beta += 2 * kPi;
    return ColorWheelPick{beta / (2 * kPi), s, brightness};
}

ColorWheel::ColorWheel(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Accent color wheel"));
    setCursor(Qt::CrossCursor);
}

// brightness_ holds the target and shownBrightness_ what is painted and picked, so a click during
// a fade gets the color on screen. A hidden wheel jumps straight to the target.
void ColorWheel::setBrightness(double brightness, bool animated) {
    brightness_ = brightness;
    if (!animated || kit::reducedMotion() || !isVisible()) {
        shownBrightness_ = brightness;
        update();
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(shownBrightness_);
    fade->setEndValue(brightness);
    fade->setDuration(kit::kMaximumAnimationMs);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shownBrightness_ = value.toDouble();
        update();
    });
    kit::startAnimation(fade);
}

double ColorWheel::wheelRadius() const {
    return std::min(width(), height()) / 2.0 - geometry_.padding;
}

// 0 at the centre, 1 on the rim and more outside, given a positive wheel radius.
double ColorWheel::normalizedDistance(const QPointF& point) const {
    return std::hypot(point.x() - width() / 2.0, point.y() - height() / 2.0) / wheelRadius();
}

void ColorWheel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    cache_ = QImage();
}

void ColorWheel::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // A resize empties the cache; a changed brightness or pixel ratio is noticed here. During a
    // fade the image is therefore drawn anew for each step.
    if (cache_.isNull() || cacheBrightness_ != shownBrightness_ || cache_.devicePixelRatio() != ratio) {
        cache_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(ratio);
        cache_.fill(Qt::transparent);
        QPainter painter(&cache_);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const ColorWheelDot& dot : colorWheelDots(QSizeF(size()), geometry_)) {
            // The last dot of a ring has hue 1, which rounding could push slightly over, and
            // QColor rejects values outside 0 to 1.
            const QColor colour =
                QColor::fromHsvF(float(std::clamp(dot.hue, 0.0, 1.0)), float(dot.saturation), float(shownBrightness_));
            // The pen is as wide as the radius and centred on the outline, so a dot of radius 10
            // covers 15.
            painter.setPen(QPen(colour, dot.radius));
            painter.setBrush(colour);
            painter.drawEllipse(dot.center, dot.radius, dot.radius);
        }
        cacheBrightness_ = shownBrightness_;
    }
    QPainter(this).drawImage(QPoint(0, 0), cache_);
}

void ColorWheel::mousePressEvent(QMouseEvent* event) {
    // Pressing another button clears the flag, so the left release that follows is no tap.
    pressed_ = event->button() == Qt::LeftButton;
}

void ColorWheel::mouseReleaseEvent(QMouseEvent* event) {
    // The place of the release counts, not that of the press.
    if (event->button() == Qt::LeftButton && pressed_)
        handleTap(event->position());
    pressed_ = false;
}

void ColorWheel::handleTap(const QPointF& point) {
    const std::optional<ColorWheelPick> pick = colorWheelPick(point, QSizeF(size()), shownBrightness_, geometry_);
    if (pick && delegate_)
        delegate_->didSelectColor(pick->color());
}

} // namespace nuvra::settings_screens
