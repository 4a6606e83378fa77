/*
 * Keeps a cell's reuse identifier and selection, and fills its whole area with the selection
 * colour while it is selected; the setters store the new value and schedule a repaint, which
 * paintEvent() carries out.
 */
#include "kit/CollectionViewCell.h"

#include "kit/AccessibleFactories.h"

#include <QPainter>

namespace nuvra::kit {

CollectionViewCell::CollectionViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(reuseIdentifier) {
    installAccessibleFactories();
}

void CollectionViewCell::setSelected(bool selected) {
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
    if (!selected_ || !selectionColor_.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), selectionColor_);
}

} // namespace nuvra::kit
