/*
 * Lets a value move in whole steps along a track, by pointer, keys or wheel. Pointer positions
 * pass through valueAt and key and wheel targets through snapped, so both end on a step, while
 * positionOf turns values back into places for the drawing. A drag goes through the base class's
 * slider position between press and release; keys and the wheel go through select, which reports a
 * choice when the value really moved.
 */
#include "kit/StepSlider.h"

#include "kit/AccessibleFactories.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace nuvra::kit {

StepSlider::StepSlider(QWidget* parent) : QAbstractSlider(parent) {
    installAccessibleFactories();
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StepSlider::setShowsStepDots(bool shows) {
    showsDots_ = shows;
    update();
}

// The division drops a last partial step: 0 to 10 in steps of 4 gives 2. step() is at least 1, so
// it cannot divide by zero.
int StepSlider::stepCount() const {
    return (maximum() - minimum()) / step();
}

// Clamps, rounds to the nearest step, then caps at the last whole step. From 0 to 10 in steps of
// 4, the value 10 rounds to step 3, is capped at 2 and gives 8.
int StepSlider::snapped(int value) const {
    const int clamped = std::clamp(value, minimum(), maximum());
    const int steps = int(std::lround(double(clamped - minimum()) / step()));
    return std::min(minimum() + std::min(steps, stepCount()) * step(), maximum());
}

// At a width of 226 the track spans 200, so 5 in a range of 0 to 10 lies at x = 113. An empty
// range puts the thumb at the left end instead of dividing by zero.
QPointF StepSlider::positionOf(int value) const {
    const qreal span = width() - 2.0 * kTrackInset;
    const qreal fraction = maximum() > minimum() ? qreal(value - minimum()) / (maximum() - minimum()) : 0.0;
    return {kTrackInset + span * fraction, height() / 2.0};
}

int StepSlider::valueAt(qreal x) const {
    // A span of at least 1 keeps the division valid when the widget is narrower than its two
    // insets.
    const qreal span = std::max<qreal>(1.0, width() - 2.0 * kTrackInset);
    const qreal fraction = std::clamp((x - kTrackInset) / span, 0.0, 1.0);
    return snapped(minimum() + int(std::lround(fraction * (maximum() - minimum()))));
}

QSize StepSlider::sizeHint() const {
    return {std::max(160, (stepCount() + 1) * 20), kThumbSize + 18};
}

QSize StepSlider::minimumSizeHint() const {
    return {2 * kTrackInset + 40, kThumbSize + 4};
}

void StepSlider::sliderChange(SliderChange change) {
    // A range or step change moves the value onto a step.
    if (change == SliderRangeChange || change == SliderStepsChange) {
        const int onStep = snapped(value());
        // This setValue comes back here as a value change, which skips the branch, so the
        // correction does not recurse.
        if (onStep != value())
            setValue(onStep);
    }
    QAbstractSlider::sliderChange(change);
    update();
}

void StepSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || maximum() <= minimum()) {
        event->ignore();
        return;
    }
    dragging_ = true;
    // The slider must be down before its position moves, so that the base class reports the move
    // as part of a drag.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void StepSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        event->ignore();
        return;
    }
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void StepSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragging_ = false;
    setSliderPosition(valueAt(event->position().x()));
    // Letting go makes the base class take the position over as the value even with tracking off,
    // so value() is final when valueSelected is sent.
    setSliderDown(false);
    emit valueSelected(value());
    event->accept();
}

void StepSlider::keyPressEvent(QKeyEvent* event) {
    int target = value();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_PageDown: target = snapped(value() - step()); break;
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_PageUp: target = snapped(value() + step()); break;
    case Qt::Key_Home: target = minimum(); break;
    case Qt::Key_End: target = snapped(maximum()); break;
    default: QAbstractSlider::keyPressEvent(event); return;
    }
    // The key is accepted even when the thumb is already at the end, so it does not go on to the
    // parent.
    event->accept();
    select(target);
}

void StepSlider::wheelEvent(QWheelEvent* event) {
    if (!hasFocus() || maximum() <= minimum()) {
        // Parts of a notch gathered earlier are dropped, so they cannot add to a turn made after
        // focus returns.
        wheelRemainder_ = 0;
        event->ignore();
        return;
    }
    event->accept();
    const QPoint angle = event->angleDelta();
    const int along = std::abs(angle.x()) > std::abs(angle.y()) ? -angle.x() : angle.y();
    wheelRemainder_ += event->inverted() ? -along : along;
    // Small turns add up to a notch of 120: three events of 50 make 150, which moves one step and
    // leaves 30. Division truncates towards zero, so turning back works the same way.
    const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    if (notches == 0)
        return;
    wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    select(snapped(value() + notches * step()));
}

void StepSlider::select(int target) {
    if (target == value())
        return;
    setValue(target);
    emit valueSelected(value());
}

void StepSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QColor tint = palette().color(QPalette::Highlight);
    const qreal y = height() / 2.0;
    painter.setPen(QPen(tint, kTrackHeight, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(kTrackInset, y), QPointF(width() - kTrackInset, y));
    if (showsDots_ && stepCount() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        for (int value = minimum(); value <= maximum(); value += step())
            painter.drawEllipse(positionOf(value), kStepDotSize / 2, kStepDotSize / 2);
    }
    // Uses the slider position, not the value, so the thumb follows the pointer during a drag even
    // with tracking off.
    const QPointF thumb = positionOf(sliderPosition());
    const qreal radius = kThumbSize / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 45));
    painter.drawEllipse(thumb + QPointF(0, 1), radius, radius);
    painter.setPen(QPen(palette().color(QPalette::Mid), 0.75));
    painter.setBrush(Qt::white);
    painter.drawEllipse(thumb, radius - 0.5, radius - 0.5);
    if (hasFocus()) {
        painter.setOpacity(0.5);
        painter.setPen(QPen(tint, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(thumb, radius + 1.5, radius + 1.5);
    }
}

} // namespace nuvra::kit
