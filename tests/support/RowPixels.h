#pragma once

// What a grabbed row shows: the colour most of its pixels have, how many have one colour, and the
// colour a painter makes of one laid over another (how a selection is drawn over a background).
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace nuvra::testsupport {

inline QColor mostCommonColour(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    }
    return QColor::fromRgba(best);
}

inline int pixelsOfColour(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixel(x, y) == colour.rgba();
    return count;
}

inline QColor laidOver(const QColor& over, const QColor& under) {
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(under);
    QPainter painter(&pixel);
    painter.fillRect(pixel.rect(), over);
    painter.end();
    return pixel.pixelColor(0, 0);
}

} // namespace nuvra::testsupport
