/*
 * Draws a row's background with a hover or selection tint and gets the row ready before it is
 * shown. The colour and state setters all end in backgroundChanged(), which works out the one
 * colour the row shows, hands it to the registered text views and the subclass hook, then asks for
 * a repaint. Preparation runs in small steps that a caller can spread out or run to the end at
 * once.
 */
#include "kit/TableViewCell.h"

#include "kit/AccessibleFactories.h"
#include "kit/RichTextView.h"

#include <QImage>
#include <QLayout>
#include <QPainter>

namespace nuvra::kit {

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(reuseIdentifier) {
    installAccessibleFactories();
}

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
    // Ends only when a step reports false, so an override that keeps returning true would hang
    // here.
    while (prepareNextPartForDisplay()) {}
}

bool TableViewCell::prepareNextPartForDisplay() {
    // activate() is true only when it redid the layout, so a later call gets past it to the texts,
    // which by then have their final sizes.
    if (QLayout* layout = this->layout(); layout && layout->activate())
        return true;
    // Only the texts the row shows: a hidden part (a quoted status the row has not) keeps the text
    // of the row the cell showed before.
    for (RichTextView* text : findChildren<RichTextView*>())
        if (text->isVisibleTo(this) && text->preparePaintPart())
            return true;
    return false;
}

void TableViewCell::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    backgroundChanged();
}

void TableViewCell::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    backgroundChanged();
}

void TableViewCell::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    backgroundChanged();
}

void TableViewCell::setHoverColor(const QColor& color) {
    hoverColor_ = color;
    backgroundChanged();
}

void TableViewCell::setSelectionColor(const QColor& color) {
    selectionColor_ = color;
    backgroundChanged();
}

QColor TableViewCell::shownBackground() const {
    // Through a translucent background the pixels behind the cell would show, so no single colour
    // can be given.
    if (!backgroundColor_.isValid() || backgroundColor_.alpha() != 255)
        return QColor();
    // Selection wins over hover: a selected cell with no valid selection colour shows no hover
    // tint either.
    const QColor overlay = selected_ ? selectionColor_ : (hovered_ ? hoverColor_ : QColor());
    if (!overlay.isValid())
        return backgroundColor_;
    // Blended as paintEvent() blends it, so the text's picture matches the pixels around it.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(backgroundColor_);
    // For example, black at alpha 51 over white leaves 255 * (1 - 51/255) = 204 in each channel.
    QPainter painter(&pixel);
    painter.fillRect(pixel.rect(), overlay);
    painter.end();
    return pixel.pixelColor(0, 0);
}

void TableViewCell::addTextOnBackground(RichTextView* view) {
    textsOnBackground_.append(view);
    view->setOpaqueBackground(shownBackground());
}

void TableViewCell::backgroundChanged() {
    // Qt skips clearing beneath an opaque widget, so this may hold only while paintEvent() fills
    // the whole rectangle with a solid colour.
    setAttribute(Qt::WA_OpaquePaintEvent, backgroundColor_.isValid() && backgroundColor_.alpha() == 255);
    const QColor shown = shownBackground();
    for (const QPointer<RichTextView>& view : std::as_const(textsOnBackground_))
        if (view)
            view->setOpaqueBackground(shown);
    shownBackgroundChanged(shown);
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

} // namespace nuvra::kit
