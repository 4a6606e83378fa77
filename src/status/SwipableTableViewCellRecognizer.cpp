/*
 * Turns raw mouse and wheel events into one pan gesture, using event filters on the view and its
 * descendants and, while a button is held, on the whole application. A press or a sideways scroll
 * opens a gesture in the Possible state; both feed their distance to advance(), which checks the
 * slop, asks shouldBegin and then reports Began and Changed through action. finish() reports the
 * outcome and ends the tracking. Mouse and wheel share the state and translation but have separate
 * tracking flags, and a press or scroll is ignored while a mouse drag is tracked.
 */
#include "status/SwipableTableViewCellRecognizer.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace nuvra::status {

namespace {

// An event reaches the filters again for every widget it propagates to, from the widget that got it
// first up through its ancestors. A sighting is a repeat when it is the same event (address and
// timestamp) seen at an ancestor of where it was seen last.
struct Sighting {
    // The address is compared, never followed. Since a later event can reuse it, the timestamp has
    // to match as well.
    const QEvent* event = nullptr;
    quint64 timestamp = 0;
    QPointer<QObject> where;
};

// Shared by all recognisers of the thread.
thread_local Sighting lastSighting;

// Every call records the sighting, so it is made once per delivery and after the cheaper checks.
// The same widget seen again is not a repeat; only a move up to an ancestor is.
bool alreadySeen(QObject* watched, const QEvent* event) {
    const quint64 timestamp = event->isPointerEvent() ? static_cast<const QPointerEvent*>(event)->timestamp() : 0;
    const bool repeat = lastSighting.event == event && lastSighting.timestamp == timestamp && lastSighting.where &&
                        lastSighting.where != watched && watched->isWidgetType() &&
                        lastSighting.where->isWidgetType() &&
                        static_cast<QWidget*>(watched)->isAncestorOf(static_cast<QWidget*>(lastSighting.where.data()));
    lastSighting = Sighting{event, timestamp, watched};
    return repeat;
}

} // namespace

SwipableTableViewCellRecognizer::SwipableTableViewCellRecognizer(QWidget* view) : QObject(view), view_(view) {
    wheelEndTimer_.setSingleShot(true);
    wheelEndTimer_.setInterval(kWheelEndDelayMs);
    // Closes a scroll that sends no end phase. A scroll that stayed below the slop or was refused
    // is just forgotten, without a report.
    connect(&wheelEndTimer_, &QTimer::timeout, this, [this] {
        if (!wheelTracking_)
            return;
        if (isActive())
            finish(State::Ended);
        wheelTracking_ = false;
    });
    watch(view);
}

SwipableTableViewCellRecognizer::~SwipableTableViewCellRecognizer() {
    if (appFilterInstalled_)
        qApp->removeEventFilter(this);
}

// Covers the widgets that exist now; ChildAdded brings in later ones. Watching a widget twice does
// no harm, as Qt moves an installed filter instead of adding a second.
void SwipableTableViewCellRecognizer::watch(QObject* object) {
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        watch(child);
}

// A press that has not become a pan is dropped without calling action.
void SwipableTableViewCellRecognizer::cancel() {
    if (isActive())
        finish(State::Cancelled);
    else
        stopTracking();
}

bool SwipableTableViewCellRecognizer::eventFilter(QObject* watched, QEvent* event) {
    // The release sent by releasePressedWidget() passes through these filters too. Handled here,
    // it would count as the end of the drag that is just beginning.
    if (sendingRelease_ || !view_)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched != qApp)
            watch(static_cast<QChildEvent*>(event)->child());
        return false;
    case QEvent::MouseButtonPress: return handlePress(watched, event);
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: return tracking_ && !alreadySeen(watched, event) ? handleTracking(event) : false;
    case QEvent::KeyPress:
        if (isActive() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            finish(State::Cancelled);
            return true;
        }
        return false;
    case QEvent::Wheel: return handleWheel(watched, event);
    default: return false;
    }
}

// The ancestry is checked on each event because watch() never removes a filter: a widget moved out
// of the view still reports here.
bool SwipableTableViewCellRecognizer::isFirstSightingInView(QObject* watched, const QEvent* event) const {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != view_ && !view_->isAncestorOf(widget))
        return false;
    return !alreadySeen(watched, event);
}

bool SwipableTableViewCellRecognizer::handlePress(QObject* watched, QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (tracking_ || mouse->button() != Qt::LeftButton || !isFirstSightingInView(watched, event))
        return false;
    if (isEnabled && !isEnabled())
        return false;
    tracking_ = true;
    state_ = State::Possible;
    // Distances are measured in global coordinates, since the content under the pointer moves with
    // the drag and local positions would shift along with it.
    startGlobal_ = mouse->globalPosition();
    start_ = view_->mapFromGlobal(startGlobal_);
    translation_ = QPointF();
    pressedWidget_ = static_cast<QWidget*>(watched);
    // The application filter keeps the drag in sight when the pointer leaves the view. It is
    // removed by stopTracking().
    if (!appFilterInstalled_) {
        qApp->installEventFilter(this);
        appFilterInstalled_ = true;
    }
    return false;
}

bool SwipableTableViewCellRecognizer::handleTracking(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonRelease) {
        // Another button let go during a pan is swallowed, and the pan goes on.
        if (mouse->button() != Qt::LeftButton)
            return isActive();
        if (isActive()) {
            // The final distance is stored without a Changed report, so action sees it together
            // with Ended.
            translation_ = mouse->globalPosition() - startGlobal_;
            finish(State::Ended);
            return true;
        }
        stopTracking();
        return false;
    }
    if (!(mouse->buttons() & Qt::LeftButton)) {
        // The release went somewhere we could not see.
        if (isActive())
            finish(State::Ended);
        else
            stopTracking();
        return false;
    }
    // Only a running pan consumes the move. Below the slop or after a refusal the widgets still
    // get it, so text selection or a button behaves as usual.
    return advance(mouse->globalPosition() - startGlobal_, [this] { releasePressedWidget(); }) == Step::running;
}

bool SwipableTableViewCellRecognizer::handleWheel(QObject* watched, QEvent* event) {
    // The repeat check matters more here than for the mouse: wheel deltas are added up, so an
    // event counted again at a parent would double the distance.
    if (tracking_ || !isFirstSightingInView(watched, event))
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    QPointF delta = wheel->pixelDelta();
    // Without pixel deltas the angle is converted: a wheel notch of 120 becomes 30 pixels.
    if (delta.isNull())
        delta = QPointF(wheel->angleDelta()) / 4.0;
    const Qt::ScrollPhase phase = wheel->phase();
    const bool horizontal = std::abs(delta.x()) > std::abs(delta.y());

    if (!wheelTracking_) {
        // A ScrollBegin opens the gesture whatever its direction, because its delta may still be
        // zero. Without a begin phase the event itself has to be mostly horizontal.
        const bool begins =
            phase == Qt::ScrollBegin || ((phase == Qt::NoScrollPhase || phase == Qt::ScrollUpdate) && horizontal);
        if (!begins || (isEnabled && !isEnabled()))
            return false;
        wheelTracking_ = true;
        state_ = State::Possible;
        start_ = view_->mapFromGlobal(wheel->globalPosition());
        translation_ = QPointF();
        if (phase == Qt::ScrollBegin)
            return false;
    }
    // Each event without a phase restarts the timer, so the swipe ends only after a pause.
    if (phase == Qt::NoScrollPhase)
        wheelEndTimer_.start();
    // Momentum means the fingers have left the pad, so the pan ends there and does not coast on.
    if (phase == Qt::ScrollEnd || phase == Qt::ScrollMomentum) {
        const bool wasActive = isActive();
        if (wasActive)
            finish(State::Ended);
        wheelTracking_ = false;
        return wasActive;
    }
    // Wheel events carry increments, so they are summed: three events of 3 pixels give 3, 6 and 9,
    // and the third passes the slop of 8.
    switch (advance(translation_ + delta, {})) {
    case Step::belowSlop: return horizontal; // a sideways scroll below the slop is still ours, not the list's
    case Step::refused: return false;
    case Step::running: return true;
    }
    return false;
}

SwipableTableViewCellRecognizer::Step
SwipableTableViewCellRecognizer::advance(const QPointF& translation, const std::function<void()>& beforeBegin) {
    // A refusal lasts for the whole gesture; the next press or scroll sets the state back to
    // Possible.
    if (state_ == State::Failed)
        return Step::refused;
    if (state_ != State::Possible) {
        moveTo(translation);
        return Step::running;
    }
    // Stored before the question is asked, because shouldBegin reads translation(). The slop adds
    // both axes: 5 across and 3 down make 8 and pass, 4 and 3 do not.
    translation_ = translation;
    if (translation.manhattanLength() < kSlop)
        return Step::belowSlop;
    // An unset shouldBegin refuses every pan, whereas an unset isEnabled allows them.
    if (!shouldBegin || !shouldBegin(*this)) {
        state_ = State::Failed;
        return Step::refused;
    }
    if (beforeBegin)
        beforeBegin();
    // The event that crosses the slop reports Began alone; Changed starts with the next move.
    state_ = State::Began;
    if (action)
        action(*this);
    return Step::running;
}

void SwipableTableViewCellRecognizer::moveTo(const QPointF& translation) {
    translation_ = translation;
    state_ = State::Changed;
    if (action)
        action(*this);
}

void SwipableTableViewCellRecognizer::finish(State state) {
    state_ = state;
    // The action may delete the view and this recogniser with it, so no member is touched
    // afterwards unless the guard still holds.
    QPointer<SwipableTableViewCellRecognizer> alive(this);
    if (action)
        action(*this);
    if (!alive)
        return;
    stopTracking();
    wheelTracking_ = false;
    wheelEndTimer_.stop();
}

void SwipableTableViewCellRecognizer::stopTracking() {
    tracking_ = false;
    pressedWidget_.clear();
    if (appFilterInstalled_) {
        qApp->removeEventFilter(this);
        appFilterInstalled_ = false;
    }
}

void SwipableTableViewCellRecognizer::releasePressedWidget() {
    if (!pressedWidget_)
        return;
    // A release far outside the widget: buttons let go without clicking, links without opening.
    const QPointF far(-100000, -100000);
    QMouseEvent release(QEvent::MouseButtonRelease, far, pressedWidget_->mapToGlobal(far), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent() delivers before it returns, so the flag covers this one release and nothing
    // else.
    sendingRelease_ = true;
    QCoreApplication::sendEvent(pressedWidget_, &release);
    sendingRelease_ = false;
}

} // namespace nuvra::status
