/*
 * Stacks a wrapping label and a flat button between two equal stretches, which keeps the pair
 * centred vertically at whatever height the widget gets. Both states reuse the same label and
 * differ in the error flag and in whether the button is visible; a click on the button goes out as
 * this widget's own signal. The colours come from the widget's palette and are worked out again
 * when it changes.
 */
#include "kit/EmptyStateView.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuvra::kit {

EmptyStateView::EmptyStateView(QWidget* parent)
    : QWidget(parent), message_(new QLabel(this)), tryAgain_(new QPushButton(tr("Try Again"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addStretch(1);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // Plain text shows a message holding something like "<b>" as written, instead of reading it as
    // markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setForegroundRole(QPalette::WindowText);
    layout->addWidget(message_);
    tryAgain_->setFlat(true);
    tryAgain_->setCursor(Qt::PointingHandCursor);
    QFont bold = tryAgain_->font();
    bold.setWeight(QFont::DemiBold);
    tryAgain_->setFont(bold);
    tryAgain_->hide();
    layout->addWidget(tryAgain_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(tryAgain_, &QPushButton::clicked, this, &EmptyStateView::tryAgain);
    updateButtonPalette();
}

void EmptyStateView::showMessage(const QString& message) {
    error_ = false;
    message_->setText(message);
    tryAgain_->hide();
}

void EmptyStateView::showError(const QString& message) {
    error_ = true;
    message_->setText(message);
    tryAgain_->show();
}

QString EmptyStateView::message() const {
    return message_->text();
}

void EmptyStateView::updateButtonPalette() {
    // Starting from the button's own palette leaves every role but these two as it was.
    QPalette button = tryAgain_->palette();
    button.setColor(QPalette::ButtonText, palette().color(QPalette::Highlight));
    button.setColor(QPalette::Button, palette().color(QPalette::Window));
    tryAgain_->setPalette(button);
}

void EmptyStateView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateButtonPalette();
}

void EmptyStateView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

} // namespace nuvra::kit
