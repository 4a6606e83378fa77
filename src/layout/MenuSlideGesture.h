#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QEvent;
class QWidget;

namespace nuvra::layout {

// A horizontal drag over a widget and everything inside it, by one finger or by the mouse's left
// button: it begins once the pointer has moved past the slop mostly sideways, and from then on the
// drag is the gesture's alone (the widget under the finger gets a cancel, the mouse a release far
// away) until it ends. Reports the movement since the last report, and on release the velocity of
// the last tenth of a second, in pixels a second, read from the events' own timestamps. Watches
// the application's events while it lives. Main thread only.
class MenuSlideGesture : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlop = 10;

    enum class State { began, changed, ended, cancelled };

    // `onEvent`: the state, the horizontal movement since the last report (0 when beginning) and
    // the horizontal velocity. Returning false from a `began` report declines the drag: it goes
    // to the widgets as though nothing had watched it.
    MenuSlideGesture(QWidget* area, std::function<bool(State, double dx, double vx)> onEvent);
    ~MenuSlideGesture() override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isDragging() const { return phase_ == Phase::dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Phase { idle, tracking, dragging, declined };
    struct Sample {
        qint64 time;
        double x;
    };

    bool inArea(QObject* watched) const;
    bool press(QObject* target, QPointF global, qint64 time);
    bool move(QObject* target, QPointF global, qint64 time, bool touch);
    bool release(QPointF global, qint64 time);
    void cancel();
    double velocity() const;

    QPointer<QWidget> area_;
    std::function<bool(State, double, double)> onEvent_;
    bool enabled_ = true;
    Phase phase_ = Phase::idle;
    bool byTouch_ = false;
    bool cancelling_ = false;
    QPointer<QObject> target_;
    QPointF start_;
    double lastX_ = 0;
    QList<Sample> samples_;
};

} // namespace nuvra::layout
