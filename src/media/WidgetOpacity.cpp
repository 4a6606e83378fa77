/*
 * Keeps the alpha in the widget's own graphics effect; an effect of another kind found there is
 * replaced and deleted by Qt.
 */
#include "media/WidgetOpacity.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace nuvra::media {

void setOpacity(QWidget* widget, double alpha) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

} // namespace nuvra::media
