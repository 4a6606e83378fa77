// Painting in bands (to keep Qt's raster engine from handing large blends to its thread pool) must
// give the very pixels one plain fill or draw gives: no seam, gap or overlap where bands meet.

#include "kit/BandedPaint.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// Runs the given painting on a fresh image, so two calls differ only by what was painted. The
// background is opaque, which makes a row blended twice show: alpha 140 of 250 over its red of 30
// gives about 151 once and about 205 twice.
QImage paintedOnto(const QSize& size, const std::function<void(QPainter&)>& paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 120, 200));
    QPainter painter(&image);
    paint(painter);
    // Painting has to be finished before the image is handed to the caller.
    painter.end();
    return image;
}

// A picture whose colour and alpha change from pixel to pixel, so a row that is shifted, left out
// or drawn twice changes the result. The alpha is x times y modulo 256: none in the first row and
// column, 200 at (10, 20).
QPixmap translucentPicture(const QSize& pixels, qreal ratio) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256, (x * y) % 256));
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

// Compares the banded functions with QPainter's own calls, pixel by pixel. In the rectangle 9
// high, a radius of 4 leaves 9 - 2 * 4 = 1 row between the corners.
TEST(BandedPaint, PaintsThePixelsOfOnePlainFillOrDraw) {
    const QSize canvas(140, 420);
    const QColor translucent(250, 250, 250, 140);
    const QColor opaque(240, 240, 240);
    struct Case {
        const char* name;
        QRect rect;
    };
    // Heights below, at and over one band, odd ones, and one of a single row between the corners.
    const Case rects[] = {{"short", QRect(3, 5, 120, 40)},
                          {"one band", QRect(0, 0, 140, 64)},
                          {"two bands", QRect(10, 7, 100, 128)},
                          {"odd tall", QRect(1, 2, 131, 397)},
                          {"a row between corners", QRect(4, 4, 60, 9)}};
    for (const Case& c : rects) {
        SCOPED_TRACE(c.name);
        for (const QColor& color : {translucent, opaque}) {
            EXPECT_EQ(paintedOnto(canvas, [&](QPainter& p) { fillBlended(p, c.rect, color); }),
                      paintedOnto(canvas, [&](QPainter& p) { p.fillRect(c.rect, color); }));
            for (const double radius : {4.0, 8.0}) {
                EXPECT_EQ(paintedOnto(canvas, [&](QPainter& p) { fillRoundedRect(p, c.rect, color, radius); }),
                          paintedOnto(canvas,
                                      [&](QPainter& p) {
                                          p.setRenderHint(QPainter::Antialiasing);
                                          QPainterPath path;
                                          path.addRoundedRect(QRectF(c.rect), radius, radius);
                                          p.fillPath(path, color);
                                      }))
                    << "radius " << radius;
            }
        }
    }
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // At a ratio of 2 the 331 rows cover 165.5 units, so the picture's end does not fall on a
        // whole one.
        for (const QSize pixels : {QSize(100, 60), QSize(120, 331)}) {
            const QPixmap picture = translucentPicture(pixels, ratio);
            EXPECT_EQ(paintedOnto(canvas, [&](QPainter& p) { drawPictureBlended(p, QPointF(6, 9), picture); }),
                      paintedOnto(canvas, [&](QPainter& p) { p.drawPixmap(QPointF(6, 9), picture); }))
                << pixels.height() << " rows";
        }
    }
}
