#pragma once

class QColor;
class QPainter;
class QPixmap;
class QPointF;
class QRect;

namespace nuvra::kit {

// Qt's raster engine hands a blended fill of 96 scanlines or more to the global thread pool in
// pieces of 64 and waits for them. For a widget's translucent or antialiased fill the pieces are
// small, and waking the pool's threads (on cores the application's own workers keep busy) costs
// more than the blend: these paint in bands short enough to stay on the painting thread. An opaque
// rectangle is a plain memory fill and is drawn as it is.

// Fills `rect` with `color`, blended.
void fillBlended(QPainter& painter, const QRect& rect, const QColor& color);

// Draws `picture` with its top left at `at`, blended, at its own device pixel ratio (unscaled).
void drawPictureBlended(QPainter& painter, const QPointF& at, const QPixmap& picture);

// Fills `rect` with `color` in a rectangle with corners rounded by `radius`, antialiased.
void fillRoundedRect(QPainter& painter, const QRect& rect, const QColor& color, double radius);

} // namespace nuvra::kit
