#include "status/RoundedBackground.h"

#include "kit/BandedPaint.h"

#include <QPainter>
#include <QWidget>

namespace nuvra::status {

void paintRoundedBackground(QWidget* widget, const QColor& color, double radius) {
    if (!color.isValid())
        return;
    QPainter painter(widget);
    kit::fillRoundedRect(painter, widget->rect(), color, radius);
}

} // namespace nuvra::status
