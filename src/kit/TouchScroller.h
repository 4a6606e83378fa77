#pragma once

#include "kit/FlickMotion.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAbstractScrollArea;
class QScrollBar;
class QTouchEvent;
class QWidget;

namespace nuvra::kit {

// Touch scrolling for a scroll area: one finger dragged along the scroll axis scrolls the content
// with the finger. A touch that stays put reaches the widgets under it as a mouse click, and so
// does one held still for pressDelayMs (a long press; moving along the axis past touchSlop after
// that lets go of the press and scrolls) or one dragged across the axis first (a cell's swipe). A
// drag that pulls the content past its start (the top, or the left edge sideways) does not move
// it: it reports the pull (a refresh control's). A touch where an enclosing navigation stack's back
// swipe starts is left to the stack. A drag let go while moving glides on and slows down
// (FlickMotion, timed by the touch events' own timestamps); a touch, a click or the wheel stops the
// glide, and a touch that only stops it opens nothing.
//
// Made a child of the area, it watches the area's viewport; the area keeps scrolling through its
// scroll bar as it does for the wheel. Main thread only.
class TouchScroller : public QObject {
    Q_OBJECT
public:
    static constexpr int kTouchSlop = 8;
    static constexpr int kPressDelayMs = 150;

    explicit TouchScroller(QAbstractScrollArea* area, Qt::Orientation orientation = Qt::Vertical);
    // The scroller attached to the area, if any.
    static TouchScroller* of(const QAbstractScrollArea* area);

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return orientation_; }
    // Asked as each touch goes down; false leaves that touch to the viewport's widgets.
    void setCanBegin(std::function<bool()> canBegin) { canBegin_ = std::move(canBegin); }

    bool isScrolling() const { return mode_ == Mode::Scrolling; }
    // How far the drag pulls the content past its start, in pixels; 0 when it does not.
    int pullDistance() const { return pull_; }
    bool isGliding() const { return flick_.isGliding(); }
    void stopGlide();

signals:
    // A drag scrolled or pulled the content.
    void dragMoved();
    // The finger that dragged the content let go, or the touch was cancelled.
    void dragEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Undecided: down, not yet moved past the slop nor held; Mouse: handed to the widgets under it.
    enum class Mode { None, Undecided, Scrolling, Mouse };

    bool touchEvent(QTouchEvent* event);
    QScrollBar* bar() const;
    double along(QPointF point) const { return orientation_ == Qt::Vertical ? point.y() : point.x(); }
    double across(QPointF point) const { return orientation_ == Qt::Vertical ? point.x() : point.y(); }
    void beginScrolling(QPointF viewportPoint);
    void pressDelayEnded();
    // Hands the touch to the widgets under it: a mouse event of `type` at `viewportPoint`, to the
    // widget the touch went down on.
    void sendAsMouse(QEvent::Type type, QPointF viewportPoint);
    void glideStep();

    QAbstractScrollArea* area_;
    QWidget* viewport_;
    Qt::Orientation orientation_;
    std::function<bool()> canBegin_;

    Mode mode_ = Mode::None;
    int pointId_ = -1;
    bool sideways_ = false;     // a Mouse touch that began by moving across the axis stays the widgets'
    bool stoppedGlide_ = false; // the touch went down on gliding content: it only stops it
    QPointF start_;             // viewport coordinates
    QPointF last_;
    int startScroll_ = 0;
    int pull_ = 0;
    QPointer<QWidget> pressed_; // the widget the touch's mouse press went to
    QTimer pressTimer_;

    FlickMotion flick_;
    QTimer glideTimer_;
    QElapsedTimer glideClock_; // the glide's steps; the flick itself is read from the events' times
    qint64 glideLastMs_ = 0;
    double glideRemainder_ = 0; // the fraction of a pixel the glide has not yet scrolled
};

} // namespace nuvra::kit
