/*
 * Cuts tall blended fills and pictures into horizontal bands and paints them one after another. A
 * rounded rectangle becomes two antialiased corner strips and a plain middle, which goes through
 * fillBlended() and so is banded too when it needs to be.
 */
#include "kit/BandedPaint.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace nuvra::kit {

namespace {

// Below the 96 scanlines from which the raster engine splits a fill.
constexpr int kBandHeight = 64;

// Covers the rows from top up to but not including bottom; the last band takes the rest, so 150
// rows give 64, 64 and 22.
void fillInBands(int top, int bottom, const auto& fillBand) {
    for (int y = top; y < bottom; y += kBandHeight)
        fillBand(y, std::min(kBandHeight, bottom - y));
}

} // namespace

void fillBlended(QPainter& painter, const QRect& rect, const QColor& color) {
    if (color.alpha() == 255 || rect.height() <= kBandHeight) {
        painter.fillRect(rect, color);
        return;
    }
    fillInBands(rect.top(), rect.bottom() + 1,
                [&](int y, int height) { painter.fillRect(QRect(rect.left(), y, rect.width(), height), color); });
}

void drawPictureBlended(QPainter& painter, const QPointF& at, const QPixmap& picture) {
    if (!picture.hasAlphaChannel() || picture.height() <= kBandHeight) {
        painter.drawPixmap(at, picture);
        return;
    }
    const qreal ratio = picture.devicePixelRatio();
    // Rows count the picture's own pixels, while the target is in logical units: at a ratio of 2,
    // the band from row 64 is drawn 32 below `at`.
    fillInBands(0, picture.height(), [&](int row, int rows) {
        const QRectF source(0, row, picture.width(), rows);
        painter.drawPixmap(QRectF(at + source.topLeft() / ratio, source.size() / ratio), picture, source);
    });
}

void fillRoundedRect(QPainter& painter, const QRect& rect, const QColor& color, double radius) {
    if (!color.isValid() || rect.isEmpty())
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    const auto fillPath = [&](const QRect* within) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // Intersecting keeps the clip the caller has set, and restore() brings it back for the
        // next strip.
        if (within)
            painter.setClipRect(*within, Qt::IntersectClip);
        painter.fillPath(path, color);
        painter.restore();
    };
    // Only the rows that hold a corner need the antialiased path; the straight rows between them
    // are a rectangle on whole pixels. (A path clamps its radius to half the rectangle.)
    const int corner = int(std::ceil(std::min({radius, rect.width() / 2.0, rect.height() / 2.0})));
    // With radius 12 and a 200 by 100 rectangle, corner is 12: two strips of 12 rows and a middle
    // of 76. With radius 50 no straight rows are left, so the whole path is filled at once.
    if (2 * corner >= rect.height()) {
        fillPath(nullptr);
        return;
    }
    for (const QRect& band : {QRect(rect.left(), rect.top(), rect.width(), corner),
                              QRect(rect.left(), rect.bottom() + 1 - corner, rect.width(), corner)})
        fillPath(&band);
    fillBlended(painter, rect.adjusted(0, corner, 0, -corner), color);
}

} // namespace nuvra::kit
