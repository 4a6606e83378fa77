/*
 * Keeps a transparent overlay in step with the control it marks. The ring filters the control's
 * events, and those that touch focus, geometry, visibility or parent lead to refresh(), which
 * decides afresh whether the ring shows, under which parent and where. Painting goes through the
 * static paint(), so controls that draw their own ring get the same look.
 */
#include "kit/FocusRing.h"

#include "kit/AccessibleFactories.h"

#include <QEvent>
#include <QPainter>

namespace nuvra::kit {

FocusRing* FocusRing::attach(QWidget* control, std::function<bool()> shown) {
    return new FocusRing(control, std::move(shown));
}

FocusRing::FocusRing(QWidget* control, std::function<bool()> shown)
    : QWidget(control), control_(control), shown_(std::move(shown)) {
    installAccessibleFactories();
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->installEventFilter(this);
    // While shown, the ring belongs to the control's parent, so the control's destruction would
    // not take it along by itself.
    connect(control, &QObject::destroyed, this, &QObject::deleteLater);
}

bool FocusRing::showsKeyboardFocus(const QWidget* control) {
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void FocusRing::paint(QPainter& painter, const QRectF& rect, const QPalette& palette, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on its path, so an inset of 1 keeps the whole stroke inside rect:
    // along the left edge it covers 0 to 2.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void FocusRing::setRadius(qreal radius) {
    radius_ = radius;
    update();
}

void FocusRing::refresh() {
    if (!control_)
        return;
    const bool shown = control_->isVisible() && showsKeyboardFocus(control_) && (!shown_ || shown_());
    // Shown, it lies over the control's siblings too (an empty list's message over the list); hidden,
    // it waits inside the control, out of its neighbours' way.
    QWidget* holder = shown && control_->parentWidget() ? control_->parentWidget() : control_.data();
    if (parentWidget() != holder) {
        hide();
        setParent(holder);
    }
    if (shown) {
        // Inside the control the ring uses the control's own coordinates, from (0, 0); beside it,
        // those of the shared parent.
        setGeometry(holder == control_ ? control_->rect() : control_->geometry());
        raise();
    }
    setVisible(shown);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange: refresh(); break;
        // The colour is read from the control's palette at each paint, so a repaint is enough.
        case QEvent::PaletteChange: update(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    // The control may already be gone while the ring's deferred deletion is pending.
    if (control_) {
        QPainter painter(this);
        paint(painter, QRectF(rect()), control_->palette(), radius_);
    }
}

} // namespace nuvra::kit
