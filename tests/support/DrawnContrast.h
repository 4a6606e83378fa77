#pragma once

// The contrast of what a widget really draws: its picture is grabbed, the surface is read at a
// point the caller knows to be plain background, and the text's colour is the pixel inside `area`
// that stands out most from it (the core of a glyph's stroke, drawn in the text colour at full
// coverage).
#include "app/ReadableColor.h"

#include <QImage>
#include <QWidget>

namespace drawncontrast {

struct Drawn {
    QColor surface;
    QColor text;
    double contrast = 1;
};

inline Drawn drawnContrast(QWidget* widget, QPoint surfaceAt, QRect area = {}) {
    const QImage image = widget->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const auto at = [&](QPoint point) { return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio)); };
    Drawn drawn;
    drawn.surface = at(surfaceAt);
    drawn.text = drawn.surface;
    if (area.isNull())
        area = widget->rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = at({x, y});
            const double contrast = nuvra::app::contrastRatio(pixel, drawn.surface);
            if (contrast > drawn.contrast) {
                drawn.contrast = contrast;
                drawn.text = pixel;
            }
        }
    return drawn;
}

} // namespace drawncontrast
