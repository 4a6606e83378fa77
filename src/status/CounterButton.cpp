#include "status/CounterButton.h"

#include "kit/KitAccessibility.h"
#include "status/StatusFonts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace nuvra::status {

CounterLabel::CounterLabel(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void CounterLabel::setTitleColors(const QColor& normal, const QColor& highlighted) {
    normal_ = normal;
    highlighted_ = highlighted;
    update();
}

QSize CounterLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()), metrics.height());
}

void CounterLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont shown = font();
    // Shrink the font until the title fits the width.
    for (int pixels = shown.pixelSize(); pixels > 6 && QFontMetrics(shown).horizontalAdvance(text()) > width();
         --pixels)
        shown.setPixelSize(pixels - 1);
    painter.setFont(shown);
    painter.setPen(isDown() && highlighted_.isValid() ? highlighted_ : normal_);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// Return presses it too, not only Space: it reads as a button.
void CounterLabel::keyPressEvent(QKeyEvent* event) {
    if (!kit::pressOnKey(event, [this] { click(); }))
        QAbstractButton::keyPressEvent(event);
}

CounterButton::CounterButton(const QString& image, const QString& selectedImage, qint64 count, QWidget* parent)
    : QWidget(parent),
      button_(new ToggleIconButton(this)),
      label_(new CounterLabel(this)),
      image_(image),
      selectedImage_(selectedImage.isEmpty() ? image : selectedImage) {
    button_->setIconName(image_);
    // A symbol at its text size in the middle of the 48-point button, not stretched over it.
    button_->setImageInset((kButtonHeight - kIconSide) / 2);
    label_->setFont(systemFont(16));
    setCount(count);
    setHighlighted(false);
    registerForThemeChanges();
    registerForTextSizeChanges();
}

void CounterButton::setHighlighted(bool highlighted) {
    isHighlighted_ = highlighted;
    button_->setTint(highlighted ? highlightedTintColor_ : normalTintColor_);
    button_->setIconName(highlighted ? selectedImage_ : image_);
}

void CounterButton::setCount(qint64 count) {
    if (count < 1) {
        label_->hide();
    } else {
        label_->setText(locale_.toString(count));
        label_->show();
    }
    layoutParts();
    updateGeometry();
}

QSize CounterButton::sizeHint() const {
    const int labelHeight = label_->isHidden() ? 0 : label_->sizeHint().height();
    return QSize(std::max(kButtonHeight, label_->isHidden() ? 0 : label_->sizeHint().width()),
                 kButtonHeight + labelHeight);
}

void CounterButton::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    normalTintColor_ = theme.secondaryTextColor();
    highlightedTintColor_ = tint;
    button_->setTint(theme.secondaryTextColor());
    label_->setTitleColors(theme.secondaryTextColor(), tint);
    setHighlighted(isHighlighted_);
}

void CounterButton::onTextSizeChange(double size) {
    label_->setFont(systemFont(16 + size));
    layoutParts();
    updateGeometry();
}

void CounterButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void CounterButton::layoutParts() {
    const int labelHeight = label_->isHidden() ? 0 : label_->sizeHint().height();
    const int buttonH = std::max(0, std::min(kButtonHeight, height() - labelHeight));
    button_->setGeometry(0, 0, width(), label_->isHidden() ? height() : buttonH);
    label_->setGeometry(0, buttonH, width(), labelHeight);
}

} // namespace nuvra::status
