#pragma once

class QColor;
class QWidget;

namespace nuvra::status {

// Fills the widget with `color` in a rectangle with rounded corners, antialiased; an invalid colour
// paints nothing. For a widget's paintEvent.
void paintRoundedBackground(QWidget* widget, const QColor& color, double radius = 4);

} // namespace nuvra::status
