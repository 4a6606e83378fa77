/*
 * A widget that fills its whole area with the selection color while it is selected and otherwise
 * paints nothing itself.
 */
#include "platform/ui/CollectionViewCell.h"

#include "platform/ui/KitAccessibility.h"

#include <QPainter>

namespace nuvra::platform::ui {

CollectionViewCell::CollectionViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(reuseIdentifier) {
    installKitAccessibility();
}

void CollectionViewCell::setSelected(bool selected) {
    // Setting the same state again schedules no repaint.
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void CollectionViewCell::setSelectionColor(const QColor& color) {
    selectionColor_ = color;
    update();
}

void CollectionViewCell::paintEvent(QPaintEvent*) {
    // Until a valid color is set, a selected cell shows no highlight.
    if (!selected_ || !selectionColor_.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), selectionColor_);
}

} // namespace nuvra::platform::ui
