/*
 * Draws a round button and turns a held left press into a begin, change and end sequence. The
 * visible button is a child that fills the widget, and an event filter sees its mouse events
 * first. A press starts a single-shot timer. A release before the timeout goes on to the child,
 * which clicks as usual; after it, moves and the left release are kept from the child. Size,
 * symbol and theme changes all end in updateLook().
 */
#include "layout/ComposeButton.h"

#include "app/ReadableColor.h"
#include "app/Theme.h"
#include "kit/Icons.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <cmath>

namespace nuvra::layout {

ComposeButton::ComposeButton(QWidget* parent) : QWidget(parent), button_(new QPushButton(this)) {
    button_->setObjectName(QStringLiteral("composeButton"));
    button_->setAccessibleName(tr("New Tweet"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->installEventFilter(this);
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(kLongPressMs);
    connect(&pressTimer_, &QTimer::timeout, this, [this] {
        if (!pressed_)
            return;
        // Set before the callback, so isLongPressing() already answers true inside it.
        longPressing_ = true;
        button_->setDown(false);
        if (onLongPressBegin)
            onLongPressBegin(pressPosition_);
    });
    resize(56, 56);
    registerForThemeChanges();
}

void ComposeButton::setSymbol(const QString& name, int pointSize) {
    symbol_ = name;
    symbolSize_ = pointSize;
    updateLook();
}

void ComposeButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The radius comes from the child's width, so the child is resized before the restyling.
    button_->setGeometry(rect());
    updateLook();
}

void ComposeButton::updateLook() {
    // A square button is a circle.
    const int radius = button_->width() / 2;
    // The first arg() fills %1 and leaves %2 and %3 to the second; a width of 56 gives a radius of
    // 28.
    button_->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px; background: %2; }"
                                          "QPushButton:pressed { background: %3; }")
                               .arg(radius)
                               .arg(tint_.name(QColor::HexArgb), tint_.darker(115).name(QColor::HexArgb)));
    // 17 points give int(20.4) = 20 pixels; sizes below 10 points end at the floor of 12.
    const int size = std::max(12, int(symbolSize_ * 1.2));
    button_->setIconSize(QSize(size, size));
    button_->setIcon(QIcon(kit::Icons::pixmap(symbol_, QSize(size, size), symbolColor_, devicePixelRatioF())));
}

bool ComposeButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched != button_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        pressed_ = true;
        longPressing_ = false;
        pressPosition_ = button_->mapTo(this, mouse->position());
        pressTimer_.start();
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF at = button_->mapTo(this, mouse->position());
        if (longPressing_) {
            if (onLongPressChange)
                onLongPressChange(at);
            // Passed on, a move inside the button would make it look pressed again.
            return true;
        }
        // Until the timeout the position follows the pointer, so the begin callback gets the
        // latest point.
        pressPosition_ = at;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        pressed_ = false;
        pressTimer_.stop();
        if (longPressing_) {
            longPressing_ = false;
            button_->setDown(false);
            if (onLongPressEnd)
                onLongPressEnd(button_->mapTo(this, mouse->position()));
            return true; // the long press clicks nothing
        }
        break;
    }
    // A cancelled long press ends at pressPosition_, the point its begin reported.
    case QEvent::Hide:
    case QEvent::TouchCancel:
        pressed_ = false;
        pressTimer_.stop();
        if (longPressing_) {
            longPressing_ = false;
            if (onLongPressEnd)
                onLongPressEnd(pressPosition_);
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void ComposeButton::onThemeChange(const app::Theme&, const QColor& tint, const QColor&) {
    tint_ = tint;
    // Derived from the new tint, before updateLook() reads both colours.
    symbolColor_ = app::readableTextOn(tint, app::kSymbolContrast);
    updateLook();
}

} // namespace nuvra::layout
