/*
 * Paints a checkable button as a sliding switch. The base class keeps the checked state and
 * handles clicks and keys; paintEvent reads that state and places the track and knob within
 * trackRect.
 */
#include "kit/Switch.h"

#include "kit/AccessibleFactories.h"

#include <QPainter>

namespace nuvra::kit {

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    installAccessibleFactories();
    // Without this the base class would not toggle, and isChecked() would stay false.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// In a widget of 60 by 40 the track starts at 10, 8; at the size hint it fills the widget.
QRectF Switch::trackRect() const {
    return {(width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0, qreal(kTrackWidth), qreal(kTrackHeight)};
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF track = trackRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(isChecked() ? QPalette::Highlight : QPalette::Mid));
    painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    const qreal knob = kTrackHeight - 4;
    // The knob is 20 across with a gap of 2 around it, so its left edge lies 2 from the track's
    // left when off and 18 when on.
    const QRectF knobRect(isChecked() ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 0.75));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QPen ring(palette().color(QPalette::Highlight), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.setOpacity(0.5);
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), kTrackHeight / 2.0 + 1, kTrackHeight / 2.0 + 1);
    }
}

} // namespace nuvra::kit
