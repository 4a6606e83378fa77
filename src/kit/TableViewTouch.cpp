// The table's touch handling: a finger dragged up or down scrolls the rows; taps, holds and sideways
// drags go to the widgets under the finger as mouse events.
#include "kit/NavigationStack.h"
#include "kit/TableView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTouchEvent>
#include <cmath>

namespace nuvra::kit {

namespace {
// Whether an enclosing navigation stack starts its back swipe where the touch went down.
bool leftToNavigationStack(const QWidget* viewport, QPointF point) {
    // The nearest enclosing stack decides alone; stacks further out are not asked.
    for (QWidget* ancestor = viewport->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* stack = qobject_cast<NavigationStack*>(ancestor))
            return stack->startsBackSwipeAt(viewport->mapTo(stack, point));
    return false;
}
} // namespace

// One finger drives a small state machine. A touch starts Undecided; a vertical drag makes it
// Scrolling, a sideways drag or a hold makes it Mouse, and lifting it undecided is a tap. End and
// cancel both return it to None, where later events are ignored until a new touch begins.
bool TableView::viewportTouchEvent(QTouchEvent* event) {
    using Mode = TouchDrag::Mode;
    if (event->type() == QEvent::TouchBegin) {
        if (event->points().size() != 1 || reorder_.active ||
            leftToNavigationStack(viewport(), event->points().first().position())) {
            event->ignore();
            return false;
        }
        touch_ = TouchDrag{};
        touch_.mode = Mode::Undecided;
        // Must be read before stopGlide ends the motion. A touch that stops a glide starts no hold
        // timer and sends no tap when lifted, so catching moving rows does not press one.
        touch_.stoppedGlide = flick_.isGliding();
        stopGlide();
        flick_ = FlickMotion{};
        touch_.pointId = event->points().first().id();
        touch_.start = touch_.last = event->points().first().position();
        flick_.record(qint64(event->timestamp()), touch_.start.y());
        if (!touch_.stoppedGlide)
            touchPressTimer_.start();
        event->accept();
        return true;
    }
    if (touch_.mode == Mode::None) {
        event->ignore();
        return false;
    }
    event->accept();
    const QEventPoint* point = nullptr;
    // Other fingers are ignored; if the followed one is not in the event, its last position stands
    // in.
    for (const QEventPoint& candidate : event->points())
        if (candidate.id() == touch_.pointId)
            point = &candidate;
    const QPointF at = point ? point->position() : touch_.last;
    touch_.last = at;
    if (event->type() != QEvent::TouchCancel)
        flick_.record(qint64(event->timestamp()), at.y());

    if (event->type() == QEvent::TouchCancel) {
        touchPressTimer_.stop();
        if (touch_.mode == Mode::Mouse && touch_.pressed) // let go far away: the press does nothing
            sendTouchAsMouse(QEvent::MouseButtonRelease, QPointF(-100000, -100000));
        // Noted before the reset, and the signal comes after it, so receivers find the touch
        // already over.
        const bool scrolling = touch_.mode == Mode::Scrolling;
        touch_ = TouchDrag{};
        if (scrolling)
            emit touchDragEnded();
        return true;
    }

    const QPointF moved = at - touch_.start;
    if (event->type() == QEvent::TouchUpdate) {
        switch (touch_.mode) {
        case Mode::Undecided:
            // Equal distances count as vertical, so an exact diagonal scrolls.
            if (std::abs(moved.y()) >= touchSlop && std::abs(moved.y()) >= std::abs(moved.x())) {
                touchPressTimer_.stop();
                beginTouchScroll(at);
            } else if (std::abs(moved.x()) >= touchSlop) {
                touchPressTimer_.stop();
                touch_.mode = Mode::Mouse;
                touch_.sideways = true;
                // The press goes where the finger landed, not where it is now, so the widget sees
                // the whole drag.
                sendTouchAsMouse(QEvent::MouseButtonPress, touch_.start);
                sendTouchAsMouse(QEvent::MouseMove, at);
            }
            break;
        case Mode::Mouse:
            // A held press can still become a scroll, and is first released far outside so that it
            // does not click. A sideways drag stays with the widget until it ends.
            if (!touch_.sideways && std::abs(moved.y()) >= touchSlop && std::abs(moved.y()) >= std::abs(moved.x())) {
                sendTouchAsMouse(QEvent::MouseButtonRelease, QPointF(-100000, -100000));
                beginTouchScroll(at);
            } else {
                sendTouchAsMouse(QEvent::MouseMove, at);
            }
            break;
        case Mode::Scrolling: {
            // Rows move with the finger, so the offset falls as it goes down: from offset 20, a
            // drag of 50 down wants -30, which leaves the bar at 0 and `pull` at 30.
            const int wanted = touch_.startScroll - int(std::lround(at.y() - touch_.start.y()));
            touch_.pull = std::max(0, -wanted);
            verticalScrollBar()->setValue(std::max(0, wanted));
            emit touchDragMoved();
            break;
        }
        case Mode::None: break;
        }
        return true;
    }

    // TouchEnd
    touchPressTimer_.stop();
    // Kept because `touch_` is reset before the glide and the end signal are decided.
    const Mode mode = touch_.mode;
    if (mode == Mode::Undecided && !touch_.stoppedGlide) {
        sendTouchAsMouse(QEvent::MouseButtonPress, touch_.start);
        sendTouchAsMouse(QEvent::MouseButtonRelease, at);
    } else if (mode == Mode::Mouse) {
        sendTouchAsMouse(QEvent::MouseButtonRelease, at);
    }
    // A drag that ends pulled past the top does not glide.
    const bool pulled = touch_.pull > 0;
    touch_ = TouchDrag{};
    if (mode == Mode::Scrolling && !pulled && flick_.release(qint64(event->timestamp()))) {
        glideLastMs_ = touchClock_.elapsed();
        glideRemainder_ = 0;
        glideTimer_.start();
    }
    if (mode == Mode::Scrolling)
        emit touchDragEnded();
    return true;
}

// The bar takes whole pixels, so the fraction is carried over: two advances of 2.6 move 2, then 3,
// leaving 0.2. Truncation towards zero makes this work in both directions.
void TableView::glideStep() {
    const qint64 now = touchClock_.elapsed();
    glideRemainder_ += flick_.advance(now - glideLastMs_);
    glideLastMs_ = now;
    const int step = int(glideRemainder_);
    glideRemainder_ -= step;
    QScrollBar* bar = verticalScrollBar();
    // A non-zero step that leaves the value unchanged means the bar is at its end. A zero step
    // proves nothing, as a slow glide may need several ticks for one pixel.
    const int before = bar->value();
    bar->setValue(before + step);
    // At either end the rows stop at once.
    if (!flick_.isGliding() || (step != 0 && bar->value() == before))
        stopGlide();
}

void TableView::stopGlide() {
    flick_.stop();
    glideTimer_.stop();
}

// Sends no release, so a caller that has pressed a widget must release it first; after this the
// widget is forgotten.
void TableView::beginTouchScroll(QPointF viewportPoint) {
    // The rows follow the finger from here, so they do not jump by the slop.
    touch_.mode = TouchDrag::Mode::Scrolling;
    touch_.pressed = nullptr;
    touch_.start = viewportPoint;
    touch_.startScroll = scrollY_;
    touch_.pull = 0;
    emit touchDragMoved();
}

// The finger has rested long enough to count as a press. `sideways` stays false, so a later
// vertical drag can still take over as a scroll.
void TableView::touchPressDelayEnded() {
    if (touch_.mode != TouchDrag::Mode::Undecided)
        return;
    touch_.mode = TouchDrag::Mode::Mouse;
    sendTouchAsMouse(QEvent::MouseButtonPress, touch_.start);
}

// The press picks the widget and the later events go to that same one, even once the finger has
// left it, as with a grabbed mouse. Without a press, moves and releases go nowhere.
void TableView::sendTouchAsMouse(QEvent::Type type, QPointF viewportPoint) {
    if (type == QEvent::MouseButtonPress) {
        QWidget* under = viewport()->childAt(viewportPoint.toPoint());
        touch_.pressed = under ? under : viewport();
    }
    QWidget* target = touch_.pressed;
    if (!target)
        return;
    const QPointF local = target->mapFrom(viewport(), viewportPoint);
    const QPointF global = viewport()->mapToGlobal(viewportPoint);
    // Follows Qt's convention: a move names no button but lists the left one as held, and a
    // release names it but no longer lists it. reorderMouseMove turns away moves without the held
    // left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // Sent as a pointer's would be: a widget that leaves it passes it on to its parent.
    QMouseEvent mouse(type, local, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &mouse);
    if (type == QEvent::MouseButtonRelease)
        touch_.pressed = nullptr;
}

} // namespace nuvra::kit
