#pragma once

#include <QColor>

namespace nuvra::app {

// Text and symbols drawn on a coloured surface (a button in the accent colour, a badge), chosen so
// they read on every palette and accent colour. Luminance and contrast ratio as WCAG 2.0 defines
// them; colours with alpha count as opaque.

double contrastRatio(const QColor& a, const QColor& b);

// The contrast ratio body text needs, and the lower one that symbols and large titles need.
inline constexpr double kReadableContrast = 4.5;
inline constexpr double kSymbolContrast = 3.5;

// White where it reaches `minimumContrast` on the surface, else white darkened step by step
// (brightness × 0.75) until it does: black always does, against any surface light enough to need it.
QColor readableTextOn(const QColor& surface, double minimumContrast = kReadableContrast);

} // namespace nuvra::app
