/*
 * Finds a grey that reads on a given surface by darkening white until contrastRatio, computed from
 * linearised channels, meets the minimum.
 */
#include "app/ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace nuvra::app {

namespace {

double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

constexpr int kMaximumSteps = 64; // black is reached long before; a bound for safety

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Lighter over darker, so argument order does not matter; white on black gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor& surface, double minimumContrast) {
    QColor candidate = Qt::white;
    // On a white surface at 4.5, white goes through 0.75 and 0.56 (ratio about 3.2) and stops at
    // 0.42 (about 5.3).
    for (int step = 0; step < kMaximumSteps && contrastRatio(candidate, surface) < minimumContrast; ++step)
        candidate = QColor::fromHsvF(0, 0, candidate.valueF() * 0.75f);
    return candidate;
}

} // namespace nuvra::app
