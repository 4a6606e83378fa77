/*
 * Turns a viewport's touch events into scroll bar movement or synthetic mouse events. The event
 * filter passes touches to touchEvent(), which keeps one touch in a mode: it starts undecided,
 * then becomes a scroll once the finger moves along the axis, or a mouse press once it moves
 * across the axis or the press timer fires. A scroll sets the bar from the distance to start_, and
 * its release may start the glide timer, whose steps go on moving the same bar. Handlers read
 * mode_, start_ and pressed_, so these must be set before events or signals go out.
 */
#include "kit/TouchScroller.h"

#include "kit/NavigationStack.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>

namespace nuvra::kit {

namespace {
// Whether an enclosing navigation stack starts its back swipe where the touch went down.
bool leftToNavigationStack(const QWidget* viewport, QPointF point) {
    // The nearest navigation stack alone decides; stacks further out are not asked, and without
    // one the touch stays here.
    for (QWidget* ancestor = viewport->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* stack = qobject_cast<NavigationStack*>(ancestor))
            return stack->startsBackSwipeAt(viewport->mapTo(stack, point));
    return false;
}
} // namespace

// The viewport is looked up once, here, so the area needs its final viewport before the scroller
// is made. As a child of the area, the scroller is deleted with it.
TouchScroller::TouchScroller(QAbstractScrollArea* area, Qt::Orientation orientation)
    : QObject(area), area_(area), viewport_(area->viewport()), orientation_(orientation) {
    setObjectName(QStringLiteral("touchScroller"));
    viewport_->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport_->installEventFilter(this);
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(kPressDelayMs);
    connect(&pressTimer_, &QTimer::timeout, this, &TouchScroller::pressDelayEnded);
    glideTimer_.setInterval(16);
    connect(&glideTimer_, &QTimer::timeout, this, &TouchScroller::glideStep);
}

TouchScroller* TouchScroller::of(const QAbstractScrollArea* area) {
    return area ? area->findChild<TouchScroller*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// A glide's speed was measured along the old axis, so it must not carry on with the other scroll
// bar.
void TouchScroller::setOrientation(Qt::Orientation orientation) {
    if (orientation == orientation_)
        return;
    stopGlide();
    orientation_ = orientation;
}

QScrollBar* TouchScroller::bar() const {
    return orientation_ == Qt::Vertical ? area_->verticalScrollBar() : area_->horizontalScrollBar();
}

// A touch is consumed when touchEvent() accepts it. Wheel and mouse presses stop the glide but
// still go on to the viewport, which handles them as usual.
bool TouchScroller::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: return touchEvent(static_cast<QTouchEvent*>(event));
    case QEvent::Wheel:
    case QEvent::MouseButtonPress: stopGlide(); break;
    default: break;
    }
    return false;
}

bool TouchScroller::touchEvent(QTouchEvent* event) {
    if (event->type() == QEvent::TouchBegin) {
        // A refused touch is ignored before any state changes, so the widgets get it as if no
        // scroller were there.
        if (event->points().size() != 1 || (canBegin_ && !canBegin_()) ||
            leftToNavigationStack(viewport_, event->points().first().position())) {
            event->ignore();
            return false;
        }
        mode_ = Mode::Undecided;
        sideways_ = false;
        pressed_ = nullptr;
        pull_ = 0;
        // Has to be read before stopGlide(), which ends the glide it asks about. The press timer
        // then stays off, so a touch that caught moving content never becomes a long press, though
        // it can still scroll.
        stoppedGlide_ = flick_.isGliding();
        stopGlide();
        flick_ = FlickMotion{};
        pointId_ = event->points().first().id();
        start_ = last_ = event->points().first().position();
        flick_.record(qint64(event->timestamp()), along(start_));
        if (!stoppedGlide_)
            pressTimer_.start();
        event->accept();
        return true;
    }
    if (mode_ == Mode::None) {
        event->ignore();
        return false;
    }
    event->accept();
    const QEventPoint* point = nullptr;
    for (const QEventPoint& candidate : event->points())
        if (candidate.id() == pointId_)
            point = &candidate;
    // An event may not list the tracked finger, for instance when another one changed; the last
    // known position then stands in.
    const QPointF at = point ? point->position() : last_;
    last_ = at;
    // Kept because the end and cancel branches reset mode_ before they emit, so that a handler of
    // dragEnded() already sees isScrolling() false and a pull of 0.
    const Mode mode = mode_;

    if (event->type() == QEvent::TouchCancel) {
        pressTimer_.stop();
        if (mode == Mode::Mouse && pressed_) // let go far away: the press does nothing
            sendAsMouse(QEvent::MouseButtonRelease, QPointF(-100000, -100000));
        mode_ = Mode::None;
        pull_ = 0;
        if (mode == Mode::Scrolling)
            emit dragEnded();
        return true;
    }
    flick_.record(qint64(event->timestamp()), along(at));

    const double movedAlong = std::abs(along(at) - along(start_));
    const double movedAcross = std::abs(across(at) - across(start_));
    if (event->type() == QEvent::TouchUpdate) {
        switch (mode) {
        case Mode::Undecided:
            // A tie goes to scrolling: 9 along and 9 across scrolls, while 3 along and 8 across
            // goes to the widgets. Below the slop in both directions the touch stays undecided.
            if (movedAlong >= kTouchSlop && movedAlong >= movedAcross) {
                pressTimer_.stop();
                beginScrolling(at);
            } else if (movedAcross >= kTouchSlop) {
                pressTimer_.stop();
                mode_ = Mode::Mouse;
                sideways_ = true;
                // The press is sent at the point where the finger went down, then the move, so the
                // widget sees the whole drag including the slop.
                sendAsMouse(QEvent::MouseButtonPress, start_);
                sendAsMouse(QEvent::MouseMove, at);
            }
            break;
        case Mode::Mouse:
            if (!sideways_ && movedAlong >= kTouchSlop && movedAlong >= movedAcross) {
                // Releasing far outside the pressed widget keeps the long press from ending as a
                // click. It has to come before beginScrolling(), which forgets the widget.
                sendAsMouse(QEvent::MouseButtonRelease, QPointF(-100000, -100000));
                beginScrolling(at);
            } else {
                sendAsMouse(QEvent::MouseMove, at);
            }
            break;
        case Mode::Scrolling: {
            // Counted from the start of the drag, not from the last event, so rounding does not
            // add up. With startScroll_ at 30 and the finger 50 further down, wanted is -20: the
            // bar goes to 0 and the pull is 20.
            const int wanted = startScroll_ - int(std::lround(along(at) - along(start_)));
            pull_ = std::max(0, -wanted);
            bar()->setValue(std::max(0, wanted));
            emit dragMoved();
            break;
        }
        case Mode::None: break;
        }
        return true;
    }

    // TouchEnd
    pressTimer_.stop();
    // The finger left before the press delay ended, so press and release go out together as a
    // click.
    if (mode == Mode::Undecided && !stoppedGlide_) {
        sendAsMouse(QEvent::MouseButtonPress, start_);
        sendAsMouse(QEvent::MouseButtonRelease, at);
    } else if (mode == Mode::Mouse) {
        sendAsMouse(QEvent::MouseButtonRelease, at);
    }
    // Read before the reset below: a drag that ends while pulled past the start must not glide.
    const bool pulled = pull_ > 0;
    mode_ = Mode::None;
    pull_ = 0;
    if (mode == Mode::Scrolling && !pulled && flick_.release(qint64(event->timestamp()))) {
        glideClock_.start();
        glideLastMs_ = 0;
        glideRemainder_ = 0;
        glideTimer_.start();
    }
    if (mode == Mode::Scrolling)
        emit dragEnded();
    return true;
}

void TouchScroller::glideStep() {
    const qint64 now = glideClock_.elapsed();
    glideRemainder_ += flick_.advance(now - glideLastMs_);
    glideLastMs_ = now;
    // The bar takes whole pixels. A remainder of 0.6 plus an advance of 1.7 gives a step of 2 and
    // leaves 0.3 for the next tick, so slow glides still move.
    const int step = int(glideRemainder_);
    glideRemainder_ -= step;
    QScrollBar* scrollBar = bar();
    // The bar clamps to its range, so a step that leaves the value unchanged means an end was
    // reached. A step of 0 proves nothing and must not stop a slow glide.
    const int before = scrollBar->value();
    scrollBar->setValue(before + step);
    // At either end the content stops at once.
    if (!flick_.isGliding() || (step != 0 && scrollBar->value() == before))
        stopGlide();
}

void TouchScroller::stopGlide() {
    flick_.stop();
    glideTimer_.stop();
}

void TouchScroller::beginScrolling(QPointF viewportPoint) {
    // The content follows the finger from here, so it does not jump by the slop.
    mode_ = Mode::Scrolling;
    pressed_ = nullptr;
    start_ = viewportPoint;
    startScroll_ = bar()->value();
    pull_ = 0;
    emit dragMoved();
}

void TouchScroller::pressDelayEnded() {
    if (mode_ != Mode::Undecided)
        return;
    mode_ = Mode::Mouse;
    sendAsMouse(QEvent::MouseButtonPress, start_);
}

void TouchScroller::sendAsMouse(QEvent::Type type, QPointF viewportPoint) {
    if (type == QEvent::MouseButtonPress) {
        // The widget is chosen at the press and kept, so moves and the release reach it even when
        // the finger has left it. Where no child lies, the viewport takes the press.
        QWidget* under = viewport_->childAt(viewportPoint.toPoint());
        pressed_ = under ? under : viewport_;
    }
    // Null when the widget was deleted during the touch; the rest of its mouse events are then
    // dropped.
    QWidget* target = pressed_;
    if (!target)
        return;
    const QPointF local = target->mapFrom(viewport_, viewportPoint);
    const QPointF global = viewport_->mapToGlobal(viewportPoint);
    // A move names no changed button but reports the left one as held; a release names the left
    // button and reports none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // Sent as a pointer's would be: a widget that leaves it passes it on to its parent.
    QMouseEvent mouse(type, local, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &mouse);
    if (type == QEvent::MouseButtonRelease)
        pressed_ = nullptr;
}

} // namespace nuvra::kit
