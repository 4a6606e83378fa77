/*
 * Formats a double through std::to_chars, choosing the notation by magnitude and writing NaN and
 * the infinities by hand.
 */
#include "api/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace nuvra::api {

QString shortestDoubleText(double value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    std::array<char, 400> buffer;
    const double magnitude = std::fabs(value);
    // Zero is excluded because the scientific form would write it as 0e+00; in the fixed form it
    // is 0 and gets its ".0" below.
    const bool exponent = magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    if (!exponent && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace nuvra::api
