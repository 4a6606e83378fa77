#include "status/CellContentView.h"

#include <QPaintEvent>
#include <QPainter>

namespace nuvra::status {

CellContentView::CellContentView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Inside a table the viewport's Base role would be inherited, and labels would then draw in
    // the Text colour instead of the WindowText colour the themed views set.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

void CellContentView::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void CellContentView::setSeparatorColor(const QColor& color) {
    separator_ = color;
    update();
}

void CellContentView::setSeparatorInset(int left) {
    separatorInset_ = left;
    update();
}

void CellContentView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), background_.isValid() ? background_ : palette().color(QPalette::Base));
    if (separator_.isValid() && separatorInset_ < width())
        painter.fillRect(QRect(separatorInset_, height() - 1, width() - separatorInset_, 1), separator_);
}

} // namespace nuvra::status
