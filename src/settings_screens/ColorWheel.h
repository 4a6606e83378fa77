#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <optional>
#include <vector>

namespace nuvra::settings_screens {

// The wheel's shape; lengths in pixels.
struct ColorWheelGeometry {
    double padding = 12;        // off the half-size for the wheel radius, and again for dot positions
    double centerRadius = 4;    // the dot of a ring at the very centre; measures the empty centre
    double minCircleRadius = 1; // the smallest dot outside the centre
    double maxCircleRadius = 6; // the outer ring's dot; inner rings scale it down
    double innerPadding = 4;    // extra gap between rings
    double shiftDegree = 40;    // twist added to a ring's angles, in proportion to its distance
    double density = 0.8;       // how tightly dots are packed along a ring
};

// One dot: its centre, its radius (drawn with a stroke as wide, so it shows 1.5 times as large),
// and its hue (0 to 1) and saturation; the brightness is the wheel's.
struct ColorWheelDot {
    QPointF center;
    double radius;
    double hue;
    double saturation;
};

struct ColorWheelPick {
    double hue;
    double saturation;
    double brightness;
    QColor color() const { return QColor::fromHsvF(float(hue), float(saturation), float(brightness)); }
};

// Concentric rings of dots in a view of `size`: hue runs counter-clockwise from the right, twisted
// by shiftDegree towards the rim, saturation grows from the centre outwards. At most 100 rings.
std::vector<ColorWheelDot> colorWheelDots(const QSizeF& size, const ColorWheelGeometry& geometry = {});
// The colour under a point of the view, or none outside the wheel.
std::optional<ColorWheelPick> colorWheelPick(const QPointF& point, const QSizeF& size, double brightness,
                                             const ColorWheelGeometry& geometry = {});

class ColorWheelDelegate {
public:
    virtual ~ColorWheelDelegate() = default;
    virtual void didSelectColor(const QColor& color) = 0;
};

// A hue and saturation picker: a click inside the wheel hands the colour under it (at the wheel's
// brightness, opaque) to the delegate. The wheel keeps no selection. A brightness change can fade
// the dots (skipped under reduced motion).
class ColorWheel : public QWidget {
    Q_OBJECT
public:
    explicit ColorWheel(QWidget* parent = nullptr);

    void setDelegate(ColorWheelDelegate* delegate) { delegate_ = delegate; }
    ColorWheelDelegate* delegate() const { return delegate_; }
    const ColorWheelGeometry& geometry() const { return geometry_; }

    double brightness() const { return brightness_; }
    // The brightness drawn now: the target, or a step of the fade towards it.
    double shownBrightness() const { return shownBrightness_; }
    void setBrightness(double brightness, bool animated = false);

    double wheelRadius() const;
    double normalizedDistance(const QPointF& point) const;

    QSize sizeHint() const override { return {304, 304}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handleTap(const QPointF& point);

    ColorWheelDelegate* delegate_ = nullptr;
    ColorWheelGeometry geometry_;
    double brightness_ = 1.0;
    double shownBrightness_ = 1.0;
    bool pressed_ = false;
    QImage cache_;
    double cacheBrightness_ = -1;
};

} // namespace nuvra::settings_screens
