#pragma once

#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

namespace kittest {

// One finger on a widget, whose events carry the times the test gives them, as a touch screen's do:
// the widget reads the drag's speed and rests from these times, not from how fast the test runs.
class Finger {
public:
    explicit Finger(QWidget* viewport) : viewport_(viewport) {}
    void press(QPointF at) { send(QEventPoint::State::Pressed, at); }
    void move(QPointF at) { send(QEventPoint::State::Updated, at); }
    void release(QPointF at) { send(QEventPoint::State::Released, at); }
    // Moves the time the next event carries on.
    void pass(qint64 ms) { clockMs_ += ms; }

private:
    void send(QEventPoint::State state, QPointF at) {
        static QPointingDevice* screen = QTest::createTouchDevice();
        QWindowSystemInterface::TouchPoint point;
        point.id = 0;
        point.state = state;
        point.pressure = state == QEventPoint::State::Released ? 0 : 1;
        point.area = QRectF(QPointF(), QSizeF(1, 1));
        point.area.moveCenter(viewport_->mapToGlobal(at));
        QWindowSystemInterface::handleTouchEvent<QWindowSystemInterface::SynchronousDelivery>(
            viewport_->window()->windowHandle(), ulong(clockMs_), screen, {point});
    }
    QWidget* viewport_;
    // Shared by every finger, so the times only ever go forward.
    static inline qint64 clockMs_ = 1'000'000;
};

} // namespace kittest
