#pragma once

#include <QColor>

namespace nuvra::settings_screens {

// Text on a coloured surface (a button in the accent colour, the chosen segment): white, darkened
// step by step (brightness × 0.75, hue, saturation and alpha kept) until its contrast with the
// surface reaches 3.5. Luminance and contrast ratio as WCAG 2.0 defines them.
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);
QColor contrastColor(const QColor& background);

} // namespace nuvra::settings_screens
