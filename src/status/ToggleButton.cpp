#include "status/ToggleButton.h"

#include "app/ColorHelpers.h"
#include "app/ColourLayoutHelpers.h"
#include "kit/FocusRing.h"
#include "kit/Icons.h"
#include "status/RoundedBackground.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

namespace nuvra::status {

ToggleIconButton::ToggleIconButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void ToggleIconButton::setIconName(const QString& name) {
    if (iconName_ == name)
        return;
    iconName_ = name;
    update();
}

void ToggleIconButton::setTint(const QColor& color) {
    if (tint_ == color)
        return;
    tint_ = color;
    update();
}

void ToggleIconButton::setImageInset(int inset) {
    inset_ = inset;
    update();
}

void ToggleIconButton::paintEvent(QPaintEvent*) {
    if (iconName_.isEmpty())
        return;
    const QRect area = rect().adjusted(inset_, inset_, -inset_, -inset_);
    if (area.isEmpty())
        return;
    // Symbols are square: drawn at the shorter side, centred.
    const int side = std::min(area.width(), area.height());
    const QPixmap& pixmap = icon(side);
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    const double scale = parentWidget() ? app::pulseScale(parentWidget()) : 1.0;
    if (scale != 1.0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(QRectF(rect()).center());
        painter.scale(scale, scale);
        painter.translate(-QRectF(rect()).center());
    }
    const QRectF target(QPointF(area.x() + (area.width() - side) / 2.0, area.y() + (area.height() - side) / 2.0),
                        QSizeF(side, side));
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    if (kit::FocusRing::showsKeyboardFocus(this)) {
        // The keyboard's place: a ring round the icon.
        painter.resetTransform();
        kit::FocusRing::paint(painter, target.adjusted(-5, -5, 5, 5).intersected(QRectF(rect())), palette());
    }
}

const QPixmap& ToggleIconButton::icon(int side) {
    const qreal ratio = devicePixelRatioF();
    if (icon_.isNull() || iconKey_ != iconName_ || iconSide_ != side || iconTint_ != tint_ || iconRatio_ != ratio) {
        icon_ = kit::Icons::pixmap(iconName_, QSize(side, side), tint_, ratio);
        iconKey_ = iconName_;
        iconSide_ = side;
        iconTint_ = tint_;
        iconRatio_ = ratio;
    }
    return icon_;
}

ToggleButton::ToggleButton(const QString& image, const QString& activeImage, QWidget* parent)
    : QWidget(parent),
      inactiveTintColor_(QPalette().color(QPalette::PlaceholderText)),
      activeTintColor_(Qt::red),
      highlightColor_(QColor(120, 120, 128, 40)),
      image_(image),
      activeImage_(activeImage.isEmpty() ? image : activeImage),
      button_(new ToggleIconButton(this)) {
    setAttribute(Qt::WA_Hover);
    registerForThemeChanges();
}

void ToggleButton::updateAppearance() {
    button_->setIconName(isActive_ ? activeImage_ : image_);
    button_->setTint(isActive_ ? activeTintColor_ : inactiveTintColor_);
}

void ToggleButton::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    inactiveTintColor_ = theme.secondaryTextColor();
    activeTintColor_ = tint;
    highlightColor_ = app::withAlpha(mutedTint, 0.2);
    if (background_.isValid())
        background_ = highlightColor_;
    updateAppearance();
}

void ToggleButton::hovering(bool entered) {
    background_ = entered ? highlightColor_ : QColor();
    update();
}

bool ToggleButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        if (!background_.isValid())
            hovering(true);
        break;
    case QEvent::HoverLeave: hovering(false); break;
    default: break;
    }
    return QWidget::event(event);
}

void ToggleButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    button_->setGeometry(rect());
}

void ToggleButton::paintEvent(QPaintEvent*) {
    paintRoundedBackground(this, background_);
}

} // namespace nuvra::status
