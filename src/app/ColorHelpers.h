#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <optional>

namespace nuvra::app {

// Colours as text and a brightness scale, shared by palettes, accent-colour settings and the
// app-group export. Text is AARRGGBB when written and 3-, 6- or 8-character hexadecimal when read.

// Reads hexadecimal colour text. Characters that are neither letters nor digits are trimmed from
// both ends ("#fff" reads as "fff"); the number is read from the start of what remains (an
// optional "0x" prefix, stopping at the first non-hex digit), and the layout is chosen by the
// trimmed length: 8 = AARRGGBB, 6 = RRGGBB, 3 = RGB with each digit doubled; any other length
// gives opaque black. Never fails: malformed text still yields a colour.
QColor colorFromHex(QStringView text);

// The colour as eight uppercase hexadecimal digits AARRGGBB, or none for an invalid colour.
std::optional<QString> hexString(const QColor& color);

// The same hue, saturation and alpha with the brightness multiplied by factor (clamped to 1).
QColor scaledBrightness(const QColor& color, double factor);

// The same colour at another alpha.
QColor withAlpha(const QColor& color, double alpha);

} // namespace nuvra::app
