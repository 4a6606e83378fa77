/*
 * Measures the contrast of two colours from their luminance, and picks a readable text colour for
 * a surface by dimming white in a loop.
 */
#include "settings_screens/ContrastColor.h"

#include <algorithm>
#include <cmath>

namespace nuvra::settings_screens {

namespace {

double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

constexpr double kMinimumContrast = 3.5;
constexpr int kMaximumSteps = 64; // black is reached long before; a bound for safety

} // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor contrastColor(const QColor& background) {
    QColor candidate = Qt::white;
    // On a white surface the ratio goes 1, 1.83, 3.22, 5.28, so three steps give a grey of
    // brightness 0.42. A dark surface keeps pure white.
    for (int step = 0; step < kMaximumSteps && contrastRatio(candidate, background) < kMinimumContrast; ++step) {
        const QColor hsv = candidate.toHsv();
        // A colour without hue, such as white, reports a hue of -1, which is raised to 0 here.
        candidate =
            QColor::fromHsvF(std::max(0.0f, hsv.hsvHueF()), hsv.hsvSaturationF(), hsv.valueF() * 0.75f, hsv.alphaF());
    }
    return candidate;
}

} // namespace nuvra::settings_screens
