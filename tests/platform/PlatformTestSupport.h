#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// Runs the main event loop until done() holds or a generous bound passes (a guard against
// hangs, not a speed check). Returns done().
inline bool spinUntil(const std::function<bool()>& done, int boundMs = 10000) {
    QDeadlineTimer deadline(boundMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}
