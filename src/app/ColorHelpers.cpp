/*
 * Converts colours to and from hexadecimal text and derives variants of a colour. Reading trims
 * the text, scans one 32-bit number from it and picks the channel layout by the trimmed length.
 * Writing goes through RGB and rounds each channel to a byte.
 */
#include "app/ColorHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nuvra::app {

namespace {

bool isAlphanumeric(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

QStringView trimmedToAlphanumerics(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isAlphanumeric(text[begin]))
        ++begin;
    while (end > begin && !isAlphanumeric(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads an unsigned 32-bit number from the start of the text; saturates on overflow, 0 when
// nothing can be read.
std::uint32_t scanHex(QStringView text) {
    qsizetype i = 0;
    // The prefix is skipped only when a hex digit follows; otherwise the scan reads the 0 and
    // stops at the x.
    if (text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigitValue(text[2]) >= 0)
        i = 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            break;
        // Clamping at each step keeps the value within 32 bits, so the next multiplication by 16
        // cannot overflow 64 bits, however long the text.
        value = std::min<std::uint64_t>(value * 16 + std::uint64_t(digit), 0xFFFFFFFFull);
    }
    return std::uint32_t(value);
}

// Rounds to the nearest byte: 0.5 * 255 is 127.5 and gives 128.
int channelByte(float component) {
    return std::clamp(int(std::lround(component * 255.0f)), 0, 255);
}

} // namespace

QColor colorFromHex(QStringView text) {
    const QStringView trimmed = trimmedToAlphanumerics(text);
    const std::uint32_t n = scanHex(trimmed);
    switch (trimmed.size()) {
    // Alpha is the top byte but QColor's last argument: 80FF0000 is red 255 with alpha 128.
    case 8: return QColor(int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF), int((n >> 24) & 0xFF));
    case 6: return QColor(int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF), 255);
    // Multiplying by 17 repeats a digit: f88 gives 255, 136, 136, the same as ff8888.
    case 3: return QColor(int((n >> 8) & 0xF) * 17, int((n >> 4) & 0xF) * 17, int(n & 0xF) * 17, 255);
    default: return QColor(0, 0, 0, 255);
    }
}

std::optional<QString> hexString(const QColor& color) {
    if (!color.isValid())
        return std::nullopt;
    const QColor rgb = color.toRgb();
    const int parts[4] = {channelByte(float(rgb.alphaF())), channelByte(float(rgb.redF())),
                          channelByte(float(rgb.greenF())), channelByte(float(rgb.blueF()))};
    QString text;
    text.reserve(8);
    for (int part : parts)
        text += QStringLiteral("%1").arg(part, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QColor scaledBrightness(const QColor& color, double factor) {
    float hue = 1, saturation = 1, brightness = 1, alpha = 1;
    if (color.isValid())
        color.toHsv().getHsvF(&hue, &saturation, &brightness, &alpha);
    // fromHsvF rejects values outside 0 to 1: brightness 0.8 with factor 1.5 gives 1.2 and is cut
    // to 1.
    const float scaled = std::clamp(float(brightness * factor), 0.0f, 1.0f);
    return QColor::fromHsvF(hue, saturation, scaled, alpha);
}

QColor withAlpha(const QColor& color, double alpha) {
    QColor result = color.toRgb();
    result.setAlphaF(float(alpha));
    return result;
}

} // namespace nuvra::app
