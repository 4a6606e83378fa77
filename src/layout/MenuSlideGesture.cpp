/*
 * Recognises a sideways drag in the application's event stream and feeds it to one callback.
 * eventFilter() sorts touch and mouse events into press(), which arms tracking, move(), which
 * decides whether the drag begins and then reports each step, and release(), which ends it. The
 * returned value steers delivery: false lets an event go on to its widget, true swallows it, so
 * widgets see everything until the drag begins. All steps share phase_ and byTouch_, which keep
 * touch and mouse from disturbing each other's press, and samples_, from which velocity() is
 * computed.
 */
#include "layout/MenuSlideGesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>
#include <cmath>

namespace nuvra::layout {

MenuSlideGesture::MenuSlideGesture(QWidget* area, std::function<bool(State, double, double)> onEvent)
    : QObject(area), area_(area), onEvent_(std::move(onEvent)) {
    // A touch anywhere in the area reaches the area at least.
    area->setAttribute(Qt::WA_AcceptTouchEvents);
    // Installed on the application because a filter on the area alone would not see events
    // delivered to its child widgets. Events of unrelated objects pass through as well, so each
    // press is checked with inArea().
    qApp->installEventFilter(this);
}

MenuSlideGesture::~MenuSlideGesture() {
    qApp->removeEventFilter(this);
}

// Asked at the press alone: later moves and releases are followed wherever they go, so a drag may
// leave the area. A disabled or mouse-transparent area starts nothing.
bool MenuSlideGesture::inArea(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && area_ && (widget == area_ || area_->isAncestorOf(widget)) && area_->isEnabled() &&
           !area_->testAttribute(Qt::WA_TransparentForMouseEvents);
}

bool MenuSlideGesture::eventFilter(QObject* watched, QEvent* event) {
    // The cancel this gesture sends to the widget it took the drag from.
    if (cancelling_)
        return false;
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (phase_ != Phase::idle && !byTouch_)
            return false;
        if (event->type() == QEvent::TouchBegin) {
            // The same touch handed on to a parent that might take it.
            auto* widget = qobject_cast<QWidget*>(watched);
            // target_ stays the first receiver, because move() later sends the cancel to it and
            // not to the parent.
            auto* target = qobject_cast<QWidget*>(target_.data());
            if (phase_ != Phase::idle && widget && target && widget->isAncestorOf(target))
                return phase_ == Phase::dragging;
            if (!enabled_ || !inArea(watched) || touch->points().size() != 1) {
                phase_ = Phase::idle;
                return false;
            }
            byTouch_ = true;
            return press(watched, touch->points().first().globalPosition(), qint64(touch->timestamp()));
        }
        // Positions are global, so the same event seen again on its way to a parent moves nothing.
        if (phase_ == Phase::idle || touch->points().isEmpty())
            return false;
        // Once dragging, further fingers no longer stop the gesture and the first point is
        // followed.
        if (touch->points().size() > 1 && phase_ == Phase::tracking) {
            phase_ = Phase::declined; // two fingers are another gesture's
            return false;
        }
        const QPointF global = touch->points().first().globalPosition();
        if (event->type() == QEvent::TouchEnd)
            return release(global, qint64(touch->timestamp()));
        return move(watched, global, qint64(touch->timestamp()), true);
    }
    case QEvent::TouchCancel:
        if (byTouch_ && phase_ != Phase::idle) {
            if (phase_ == Phase::dragging)
                cancel();
            phase_ = Phase::idle;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A touch that no widget took comes on as mouse events: they carry its movement.
        if (mouse->source() != Qt::MouseEventNotSynthesized) {
            if (!byTouch_ || phase_ == Phase::idle)
                return false;
            if (event->type() == QEvent::MouseMove)
                return move(watched, mouse->globalPosition(), qint64(mouse->timestamp()), true);
            if (event->type() == QEvent::MouseButtonRelease)
                return release(mouse->globalPosition(), qint64(mouse->timestamp()));
            return phase_ == Phase::dragging;
        }
        // A touch in progress owns the gesture, so real mouse events pass by untouched until it is
        // over.
        if (phase_ != Phase::idle && byTouch_)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            if (!enabled_ || mouse->button() != Qt::LeftButton || !inArea(watched))
                return false;
            byTouch_ = false;
            return press(watched, mouse->globalPosition(), qint64(mouse->timestamp()));
        }
        if (phase_ == Phase::idle)
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            return mouse->button() == Qt::LeftButton ? release(mouse->globalPosition(), qint64(mouse->timestamp()))
                                                     : false;
        return move(watched, mouse->globalPosition(), qint64(mouse->timestamp()), false);
    }
    default: return false;
    }
}

// Returns false so that the widget still gets its press: a plain click or tap must work when no
// drag follows. Replacing the samples keeps the speed of an earlier gesture out of this one.
bool MenuSlideGesture::press(QObject* target, QPointF global, qint64 time) {
    phase_ = Phase::tracking;
    target_ = target;
    start_ = global;
    lastX_ = global.x();
    samples_ = {{time, global.x()}};
    return false;
}

bool MenuSlideGesture::move(QObject*, QPointF global, qint64 time, bool touch) {
    // A touch's event and its mouse event report one place: the speed is read from movements.
    if (samples_.isEmpty() || samples_.last().x != global.x())
        samples_.append({time, global.x()});
    // Leaves at least two samples, the fewest velocity() can work with.
    while (samples_.size() > 2 && samples_.first().time < time - 100)
        samples_.removeFirst();
    if (phase_ == Phase::declined)
        return false;
    if (phase_ == Phase::tracking) {
        const QPointF moved = global - start_;
        // Sideways movement must exceed 10 and be at least twice the vertical one. From the start
        // point, (12, 5) begins the drag, (12, 7) waits for more, and (12, 11) declines it because
        // the vertical part has passed the slop. Declined lasts until the press is over, so
        // curving sideways later begins nothing.
        if (std::abs(moved.x()) <= kSlop || std::abs(moved.x()) < 2 * std::abs(moved.y())) {
            if (std::abs(moved.y()) > kSlop)
                phase_ = Phase::declined;
            return false;
        }
        if (!onEvent_(State::began, 0, velocity())) {
            phase_ = Phase::declined;
            return false;
        }
        phase_ = Phase::dragging;
        // The widget under the pointer lets go of what it started.
        if (auto* widget = qobject_cast<QWidget*>(target_.data())) {
            // sendEvent() passes through this same filter. Without the flag the synthetic
            // TouchCancel would find phase_ already dragging and cancel the drag just begun.
            cancelling_ = true;
            if (touch) {
                QTouchEvent cancelled(QEvent::TouchCancel);
                QCoreApplication::sendEvent(widget, &cancelled);
            } else {
                // Far outside the widget, so that a pressed button comes up without being clicked.
                // The real release is swallowed later by release().
                const QPointF far(-100000, -100000);
                QMouseEvent released(QEvent::MouseButtonRelease, far, far, Qt::LeftButton, Qt::NoButton,
                                     Qt::NoModifier);
                QCoreApplication::sendEvent(widget, &released);
            }
            cancelling_ = false;
        }
        // Counting from the press makes the first report cover the slop: pressed at 100 and begun
        // at 112, it carries a dx of 12.
        lastX_ = start_.x();
    }
    const double dx = global.x() - lastX_;
    lastX_ = global.x();
    onEvent_(State::changed, dx, velocity());
    return true;
}

bool MenuSlideGesture::release(QPointF global, qint64 time) {
    const Phase phase = phase_;
    // Reset before the callbacks, so isDragging() is already false when the ended report arrives.
    phase_ = Phase::idle;
    if (phase != Phase::dragging)
        return false;
    if (samples_.isEmpty() || samples_.last().x != global.x())
        samples_.append({time, global.x()});
    // The release may lie beyond the last move. Reporting the rest first makes the dx values add
    // up to the whole path.
    if (global.x() != lastX_) {
        const double dx = global.x() - lastX_;
        lastX_ = global.x();
        onEvent_(State::changed, dx, velocity());
    }
    onEvent_(State::ended, 0, velocity());
    return true;
}

void MenuSlideGesture::cancel() {
    onEvent_(State::cancelled, 0, 0);
}

double MenuSlideGesture::velocity() const {
    if (samples_.size() < 2)
        return 0;
    const Sample& last = samples_.last();
    // The movement of the last few events within the last tenth of a second: where the finger
    // is going as it lets go, not where it went.
    int from = samples_.size() - 2;
    // Takes up to four samples, and the latest pair counts even if its gap is longer than 100 ms.
    // With (0 ms, 100), (20 ms, 110) and (40 ms, 130), from reaches 0 and the result is 30 * 1000
    // / 40 = 750; leftward movement gives a negative value.
    while (from > 0 && from > samples_.size() - 4 && samples_[from - 1].time >= last.time - 100)
        --from;
    const Sample& first = samples_[from];
    // Two events can carry the same timestamp; the minimum of 1 avoids a division by zero.
    const qint64 dt = std::max<qint64>(1, last.time - first.time);
    return (last.x - first.x) * 1000.0 / double(dt);
}

} // namespace nuvra::layout
