#include "platform/ui/TableViewCell.h"

#include "platform/ui/RichTextView.h"

#include <QLayout>
#include <QPainter>

namespace platform {

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(reuseIdentifier) {}

int TableViewCell::preferredHeight(int width) const {
    if (QLayout* layout = this->layout()) {
        if (layout->hasHeightForWidth())
            return layout->totalHeightForWidth(width);
        return layout->totalSizeHint().height();
    }
    if (hasHeightForWidth())
        return heightForWidth(width);
    return sizeHint().height();
}

void TableViewCell::prepareForDisplay() {
    if (QLayout* layout = this->layout())
        layout->activate();
    for (RichTextView* text : findChildren<RichTextView*>())
        text->preparePaint();
}

void TableViewCell::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void TableViewCell::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    update();
}

void TableViewCell::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void TableViewCell::setHoverColor(const QColor& color) {
    hoverColor_ = color;
    update();
}

void TableViewCell::setSelectionColor(const QColor& color) {
    selectionColor_ = color;
    update();
}

void TableViewCell::paintEvent(QPaintEvent*) {
    const QColor overlay = selected_ ? selectionColor_ : (hovered_ ? hoverColor_ : QColor());
    if (!backgroundColor_.isValid() && !overlay.isValid())
        return;
    QPainter painter(this);
    if (backgroundColor_.isValid())
        painter.fillRect(rect(), backgroundColor_);
    if (overlay.isValid())
        painter.fillRect(rect(), overlay);
}

} // namespace platform
