#include "status/RoundedBackground.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace nuvra::status {

void paintRoundedBackground(QWidget* widget, const QColor& color, double radius) {
    if (!color.isValid())
        return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    painter.fillPath(path, color);
}

} // namespace nuvra::status
