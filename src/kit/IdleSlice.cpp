/*
 * Keeps one running total of the idle work done in the current event loop pass. Callers ask fits()
 * before a piece of work and charge() its time afterwards; the total returns to zero when the
 * dispatcher wakes, or once a frame's time has gone by. The state is a plain static without a
 * lock.
 */
#include "kit/IdleSlice.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace nuvra::kit::idle_slice {

namespace {

struct Pass {
    QElapsedTimer started;
    qint64 spentNs = 0;
    bool followsDispatcher = false;
};

// Wherever the event dispatcher's wake-up is not seen, a slice lasts at most a frame.
constexpr qint64 kFrameNs = 16'700'000;

Pass& pass() {
    static Pass current;
    // Tried again on each call until the application and its dispatcher exist, then connected just
    // once.
    if (!current.followsDispatcher && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            current.followsDispatcher = true;
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] {
                current.spentNs = 0;
                current.started.start();
            });
        }
    }
    if (!current.started.isValid() || current.started.nsecsElapsed() > kFrameNs) {
        current.spentNs = 0;
        current.started.start();
    }
    return current;
}

} // namespace

qint64 spent() {
    return pass().spentNs;
}

bool fits(qint64 estimateNs) {
    // With 2 ms spent, an estimate of 1 ms still fits the 3 ms slice exactly.
    return spent() + estimateNs <= kSliceNs;
}

void charge(qint64 ns) {
    pass().spentNs += ns;
}

} // namespace nuvra::kit::idle_slice
