#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace nuvra::status {

// The horizontal pan of a swipable cell, from a click-and-drag with the left button or from a
// touchpad's two-finger horizontal scroll (wheel events with a horizontal delta). It watches the
// view and every widget inside it. A press first lets the widget under it have the click; once
// the drag has moved `slop` pixels the pan asks shouldBegin, and when that agrees it takes the
// drag over: the pressed widget gets a release far outside itself, so a pressed button or link
// lets go without acting. Other code can tell a cell swipe by this class.
class SwipableTableViewCellRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr int kSlop = 8;
    // Without scroll phases (X11 touchpads) a wheel swipe ends this long after its last event.
    static constexpr int kWheelEndDelayMs = 150;

    explicit SwipableTableViewCellRecognizer(QWidget* view);
    ~SwipableTableViewCellRecognizer() override;

    QWidget* view() const { return view_; }
    State state() const { return state_; }
    // From where the drag started to where it is now, in the view's coordinates.
    QPointF translation() const { return translation_; }
    // Where the drag started, in the view's coordinates.
    QPointF startLocation() const { return start_; }
    bool isActive() const { return state_ == State::Began || state_ == State::Changed; }

    // Asked when a drag or a sideways scroll starts: while it answers false the recognizer leaves
    // every event alone, so a view that cannot swipe never holds back the first pixels of a scroll.
    // Unset: always.
    std::function<bool()> isEnabled;
    // Asked once per drag, when it has moved past the slop.
    std::function<bool(const SwipableTableViewCellRecognizer&)> shouldBegin;
    // Called on Began, Changed, Ended and Cancelled.
    std::function<void(const SwipableTableViewCellRecognizer&)> action;

    // Ends a pan in progress as Cancelled (the Escape key does the same).
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    // Whether an event reaching `watched` lies in the view and was not already handled on its way
    // up from a descendant.
    bool isFirstSightingInView(QObject* watched, const QEvent* event) const;
    bool handlePress(QObject* watched, QEvent* event);
    bool handleTracking(QEvent* event);
    bool handleWheel(QObject* watched, QEvent* event);
    // Where a drag or a sideways scroll stands after moving to `translation`: still below the slop,
    // refused by shouldBegin (the gesture has failed), or running (begun now or earlier, and moved).
    enum class Step { belowSlop, refused, running };
    Step advance(const QPointF& translation, const std::function<void()>& beforeBegin);
    void moveTo(const QPointF& translation);
    void finish(State state);
    void stopTracking();
    void releasePressedWidget();

    QPointer<QWidget> view_;
    State state_ = State::Possible;
    bool tracking_ = false;      // a left-button drag is being followed
    bool wheelTracking_ = false; // a two-finger scroll is being followed
    bool appFilterInstalled_ = false;
    bool sendingRelease_ = false;
    QPointF start_;
    QPointF startGlobal_;
    QPointF translation_;
    QPointer<QWidget> pressedWidget_;
    quint64 lastPressTimestamp_ = 0;
    QTimer wheelEndTimer_;
};

} // namespace nuvra::status
