/*
 * Shows a column as a draggable card above a dimming overlay. The card turns mouse events on its
 * bar into moves of itself and reports them through three callbacks, which the controller sets to
 * dim, close or fade back in. The controller owns the overlay's alpha, driven either by a drag or
 * by the fade, and tells the card its resting place on each resize. present() is the entry, and
 * close() ends it by scheduling deletion.
 */
#include "layout/FloatingNavigationViewController.h"

#include "app/Theme.h"
#include "platform/Guarded.h"
#include "kit/Motion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <algorithm>

namespace nuvra::layout {

// ---- card

FloatingNavigationCard::FloatingNavigationCard(const model::Account& account, const model::ColumnType& type,
                                               QWidget* parent)
    : NavigationHostViewController(account, false, EventBanner::own, parent) {
    setObjectName(QStringLiteral("floatingCard"));
    // The qualified call runs NavigationStack's own push, even where a subclass overrides it.
    NavigationStack::push(makeColumnViewController(*this, type, std::nullopt, account, {}), false);
    bar()->installEventFilter(this);
}

void FloatingNavigationCard::resizeEvent(QResizeEvent* event) {
    NavigationHostViewController::resizeEvent(event);
    // The top corners rounded.
    QPainterPath path;
    // The rectangle reaches 8 points below the card, so the lower rounded corners fall outside it
    // and the bottom edge stays square.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 8), 8, 8);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool FloatingNavigationCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != bar())
        return NavigationHostViewController::eventFilter(watched, event);
    // Global positions are needed because the bar moves along with the card; local ones would
    // shift under a still pointer.
    auto yOf = [](QPointF global) { return global.y(); };
    // A finger's drag arrives as the mouse events of a touch no widget took.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressed_ = true;
            dragging_ = false;
            lastY_ = yOf(mouse->globalPosition());
        }
        // The press still goes on to the bar, so a click without a drag works there as usual.
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed_)
            return false;
        dragging_ = true;
        dragBy(yOf(mouse->globalPosition()) - lastY_);
        lastY_ = yOf(mouse->globalPosition());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed_)
            return false;
        pressed_ = false;
        // A release without a move in between is a click and is passed on; one that ends a drag is
        // consumed.
        if (dragging_) {
            dragBy(yOf(mouse->globalPosition()) - lastY_);
            endDrag();
            return true;
        }
        return false;
    }
    default: return false;
    }
}

void FloatingNavigationCard::dragBy(double dy) {
    // With a resting place of 40, a card at 50 dragged by -30 stops at 40, so the offset given to
    // onDrag is never negative.
    const int y = std::max(initialY_, int(std::lround(this->y() + dy)));
    move(x(), y);
    if (onDrag)
        onDrag(y - initialY_);
}

void FloatingNavigationCard::endDrag() {
    dragging_ = false;
    // Strictly more than the distance: resting at 40, a card let go at 100 goes back and one at
    // 101 dismisses.
    if (y() - initialY_ > kDismissDistance) {
        if (dismiss)
            dismiss();
        return;
    }
    move(x(), initialY_);
    if (onSnapBack)
        onSnapBack();
}

// ---- floating controller

FloatingNavigationViewController::FloatingNavigationViewController(const model::Account& account,
                                                                   const model::ColumnType& type, QWidget* parent)
    : QWidget(parent), overlay_(new QWidget(this)), card_(new FloatingNavigationCard(account, type, this)) {
    setObjectName(QStringLiteral("floatingColumn"));
    // The overlay shows its colour through the palette's Window role, which is painted only with
    // auto fill on. It was created before the card and so lies beneath it.
    overlay_->setAutoFillBackground(true);
    overlay_->installEventFilter(this);
    card_->onDrag = platform::guarded(this, [this](double offset) {
        if (height() > 0) {
            // A running fade would overwrite the dragged alpha on its next step. At a height of
            // 800, an offset of 200 gives 0.75.
            stopOverlayFade();
            setOverlayAlpha(1.0 - offset / height());
        }
    });
    card_->dismiss = platform::guarded(this, [this] { close(); });
    card_->onSnapBack = platform::guarded(this, [this] { fadeOverlayIn(); });
    setOverlayAlpha(0);
    registerForThemeChanges();
}

FloatingNavigationViewController*
FloatingNavigationViewController::present(QWidget* over, const model::Account& account, const model::ColumnType& type) {
    auto* floating = new FloatingNavigationViewController(account, type, over);
    // Read before the card takes the focus below, or close() would have the wrong widget to return
    // to.
    floating->focusBefore_ = QApplication::focusWidget();
    floating->setGeometry(over->rect());
    floating->show();
    floating->raise();
    floating->card()->setFocus();
    return floating;
}

void FloatingNavigationViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fadeOverlayIn();
}

void FloatingNavigationViewController::fadeOverlayIn() {
    stopOverlayFade();
    auto* fade = new QVariantAnimation(this);
    // Starting from the current alpha lets a card that snaps back brighten from where the drag
    // left it, without a jump.
    fade->setStartValue(overlayAlpha_);
    fade->setEndValue(1.0);
    fade->setDuration(200);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOverlayAlpha(value.toDouble()); });
    overlayFade_ = fade;
    kit::startAnimation(fade);
}

void FloatingNavigationViewController::stopOverlayFade() {
    if (overlayFade_)
        overlayFade_->stop();
}

void FloatingNavigationViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
    card_->setInitialY(kTopInset);
    // A resize in mid-drag leaves the card under the finger; only its resting place is updated.
    if (!card_->isDragging())
        card_->setGeometry(0, kTopInset, width(), height() - kTopInset);
}

bool FloatingNavigationViewController::eventFilter(QObject* watched, QEvent* event) {
    // A click on the dimmed strip above the card closes it.
    if (watched == overlay_ && event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingNavigationViewController::setOverlayAlpha(double alpha) {
    overlayAlpha_ = std::clamp(alpha, 0.0, 1.0);
    QColor color = overlayColor_;
    // The theme colour has its own alpha, which is scaled rather than replaced: 100 of 255 at an
    // overlay alpha of 0.5 gives about 50.
    color.setAlphaF(float(overlayColor_.alphaF() * overlayAlpha_));
    QPalette palette = overlay_->palette();
    palette.setColor(QPalette::Window, color);
    overlay_->setPalette(palette);
}

void FloatingNavigationViewController::keyPressEvent(QKeyEvent* event) {
    // Escape that no screen of the card took (its stack goes back first) closes the card.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingNavigationViewController::close() {
    stopOverlayFade();
    setOverlayAlpha(0);
    hide();
    // Deletion waits for the event loop, because close() can be called from an event handler of
    // the card or of this widget that is still running.
    deleteLater();
    if (focusBefore_ && focusBefore_->isVisible())
        focusBefore_->setFocus(Qt::OtherFocusReason);
}

void FloatingNavigationViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    overlayColor_ = theme.floatingOverlay();
    // Applies the new colour at the present alpha, so a theme change during a fade or drag keeps
    // the dimming level.
    setOverlayAlpha(overlayAlpha_);
}

} // namespace nuvra::layout
