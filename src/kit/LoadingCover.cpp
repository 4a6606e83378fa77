/*
 * Paints the spinners a list shows while it waits: a cover that can fade out and a footer strip.
 * The cover keeps one opacity and puts it in both its own fill and the spinner's colour, so the
 * two fade together. Both widgets take the spinner's colour from the palette and set it again when
 * the palette changes.
 */
#include "kit/LoadingCover.h"

#include "kit/BandedPaint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace nuvra::kit {

LoadingCover::LoadingCover(QWidget* parent) : QWidget(parent), indicator_(new ActivityIndicator(this)) {
    setAccessibleName(tr("Loading"));
    indicator_->setHidesWhenStopped(true);
    indicator_->startAnimating();
    updateIndicatorColor();
}

void LoadingCover::updateIndicatorColor() {
    // Lightness runs from 0 to 255, so a Window of 127 gets a white spinner and one of 128 a gray
    // one.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    QColor color = dark ? QColor(Qt::white) : QColor(Qt::gray);
    color.setAlphaF(float(opacity_));
    indicator_->setColor(color);
}

void LoadingCover::setOpacity(qreal opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    updateIndicatorColor();
    update();
}

void LoadingCover::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIndicatorColor();
}

void LoadingCover::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = indicator_->sizeHint();
    indicator_->setGeometry(
        QRect(QPoint(0, 0), size).translated((width() - size.width()) / 2, (height() - size.height()) / 2));
}

void LoadingCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor color = palette().color(QPalette::Window);
    // Multiplied, so a Window colour with alpha 0.8 at opacity 0.5 is filled at 0.4.
    color.setAlphaF(float(opacity_) * color.alphaF());
    fillBlended(painter, rect(), color);
}

LoadMoreFooter::LoadMoreFooter(QWidget* parent) : QWidget(parent), indicator_(new ActivityIndicator(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    indicator_->setHidesWhenStopped(true);
    indicator_->setColor(palette().color(QPalette::Highlight));
    layout->addWidget(indicator_, 0, Qt::AlignCenter);
    // The height is fixed, so the footer keeps its room while a stopped spinner is hidden.
    setFixedHeight(kDefaultHeight);
}

void LoadMoreFooter::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        indicator_->setColor(palette().color(QPalette::Highlight));
}

} // namespace nuvra::kit
