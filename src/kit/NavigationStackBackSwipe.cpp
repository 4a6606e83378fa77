// The navigation stack's back swipe: touchpad scrolls and touch swipes that drag the top screen off.
#include "kit/NavigationStack.h"

#include "kit/Motion.h"

#include <QEasingCurve>
#include <QTimer>
#include <QTouchEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace nuvra::kit {

namespace {
constexpr int kSettleMs = 200;
// Touchpads that send no scroll phases end a swipe by going quiet this long.
constexpr int kIdleEndMs = 150;
// A swipe let go past this share of the width pops.
constexpr double kPopThreshold = 1.0 / 3.0;
} // namespace

// `point` must lie within 24 of the left edge and below the 44 high bar, with a screen to go back
// to.
bool NavigationStack::startsBackSwipeAt(const QPointF& point) const {
    return !swipe_.active && backSwipeEnabled_ && screens_.size() >= 2 && point.x() <= kEdgeSwipeWidth &&
           point.y() > kBarHeight;
}

// Ends a running slide before marking the swipe active, because the layoutScreens call that
// completes the slide does nothing during a swipe. The screen below gets its show event here, so a
// swipe that is given up costs it a show and a hide.
bool NavigationStack::beginBackSwipe() {
    if (swipe_.active || !backSwipeEnabled_ || screens_.size() < 2)
        return false;
    finishTransition();
    swipe_ = BackSwipe{};
    swipe_.active = true;
    swipe_.leaving = topScreen();
    swipe_.revealed = screens_.at(screens_.size() - 2);
    swipe_.revealed->resize(content_->size());
    placeSliding(swipe_.revealed, swipe_.leaving, false, 0.0);
    swipe_.revealed->show();
    swipe_.leaving->raise();
    return true;
}

void NavigationStack::moveBackSwipe(double distance) {
    // The distance has a floor but no ceiling: with a width of 600, a scroll that reached 900 must
    // come back by more than 300 before the screen moves.
    swipe_.distance = qMax(0.0, distance);
    const double width = qMax(1, content_->width());
    placeSliding(swipe_.revealed, swipe_.leaving, false, qMin(1.0, swipe_.distance / width));
}

// Pops from the current progress or slides back. In a 900 wide area a distance of 360 is progress
// 0.4 and pops; 180 is 0.2 and slides back in 200 * 0.2 = 40 ms. A cancelled swipe does not pop,
// however far it went.
void NavigationStack::endBackSwipe(bool cancelled) {
    if (!swipe_.active)
        return;
    if (swipeIdle_)
        swipeIdle_->stop();
    const double progress = qMin(1.0, swipe_.distance / qMax(1, content_->width()));
    // Reset first, since layoutScreens does nothing while a swipe is active; the copy serves the
    // rest. The list may have changed during the drag, and then nothing is popped.
    const BackSwipe swipe = std::exchange(swipe_, BackSwipe{});
    if (!swipe.leaving || !swipe.revealed || swipe.leaving != topScreen()) {
        layoutScreens();
        return;
    }
    if (!cancelled && progress >= kPopThreshold) {
        popFrom(isVisible(), progress);
        return;
    }
    // Not far enough: the top screen slides back.
    if (!isVisible() || reducedMotion()) {
        swipe.revealed->hide();
        layoutScreens();
        return;
    }
    // As covered_, the revealed screen is hidden again by finishTransition, whether the animation
    // ends or is cut short.
    covered_ = swipe.revealed;
    transition_ = new QVariantAnimation(this);
    transition_->setDuration(qMax(1, int(kSettleMs * progress)));
    transition_->setEasingCurve(QEasingCurve::OutCubic);
    transition_->setStartValue(progress);
    transition_->setEndValue(0.0);
    QPointer<QWidget> in = swipe.revealed;
    QPointer<QWidget> out = swipe.leaving;
    connect(transition_, &QVariantAnimation::valueChanged, this,
            [this, in, out](const QVariant& value) { placeSliding(in, out, false, value.toDouble()); });
    connect(transition_, &QVariantAnimation::finished, this, [this] { finishTransition(); });
    transition_->start();
}

void NavigationStack::wheelEvent(QWheelEvent* event) {
    // Scrolling towards the left edge (positive x) goes back; the screen under the pointer had its
    // chance at the event first.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    const Qt::ScrollPhase phase = event->phase();
    if (!swipe_.active) {
        const bool sideways = delta.x() > 0 && qAbs(delta.x()) > qAbs(delta.y());
        // beginBackSwipe comes last because it changes state. Momentum events are the inertia
        // after the fingers lift: they start no swipe, and during one they are accepted without
        // moving the screen.
        if (!sideways || phase == Qt::ScrollEnd || phase == Qt::ScrollMomentum || !beginBackSwipe()) {
            event->ignore();
            return;
        }
        swipe_.byTouch = false;
    } else if (swipe_.byTouch) {
        event->ignore();
        return;
    }
    event->accept();
    if (phase == Qt::ScrollMomentum)
        return;
    moveBackSwipe(swipe_.distance + delta.x());
    if (phase == Qt::ScrollEnd) {
        endBackSwipe();
        return;
    }
    if (phase == Qt::NoScrollPhase) {
        if (!swipeIdle_) {
            swipeIdle_ = new QTimer(this);
            swipeIdle_->setSingleShot(true);
            swipeIdle_->setInterval(kIdleEndMs);
            connect(swipeIdle_, &QTimer::timeout, this, [this] { endBackSwipe(); });
        }
        // Each such event starts the wait anew, so the swipe ends after 150 ms without one.
        swipeIdle_->start();
    }
}

bool NavigationStack::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin: {
        auto* touch = static_cast<QTouchEvent*>(event);
        const QPointF at = touch->points().isEmpty() ? QPointF() : touch->points().first().position();
        if (touch->points().size() == 1 && startsBackSwipeAt(at) && beginBackSwipe()) {
            swipe_.byTouch = true;
            swipe_.touchStart = at;
            // Accepting the begin is what makes Qt send the touch's later events here.
            event->accept();
            return true;
        }
        event->ignore();
        return false;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        if (!swipe_.active || !swipe_.byTouch)
            break;
        auto* touch = static_cast<QTouchEvent*>(event);
        if (!touch->points().isEmpty())
            moveBackSwipe(touch->points().first().position().x() - swipe_.touchStart.x());
        // The last position has been applied by now; a cancelled touch slides back from any
        // distance.
        if (event->type() != QEvent::TouchUpdate)
            endBackSwipe(event->type() == QEvent::TouchCancel);
        event->accept();
        return true;
    }
    default: break;
    }
    return QWidget::event(event);
}

} // namespace nuvra::kit
