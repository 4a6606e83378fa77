#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

// Spins the event loop until done() holds. The deadline only keeps a broken run from hanging.
inline bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Lets queued work (notifications, completions, posted rebuilds, animations) run for a moment.
inline void settle(int ms = 100) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
