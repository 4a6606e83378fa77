#pragma once

#include "platform/DispatchQueue.h"
#include "platform/ThreadPools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

// Spins the event loop until done() holds. The deadline only keeps a broken run from hanging. The
// answer is the look that ended the wait: a second look could see a later state (a look that lets
// events run may find the row it just saw rebuilt).
inline bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Waits until the work queued on the main queue before the call (notifications, posted rebuilds) has
// run: the queue keeps its order, so a mark queued now runs after that work.
inline bool waitForMainQueue(int ms = 60000) {
    auto reached = std::make_shared<bool>(false);
    nuvra::platform::DispatchQueue::main().async([reached] { *reached = true; });
    return waitFor([&] { return *reached; }, ms);
}

// Waits until the work queued on the main thread before the call has run: the main queue's work,
// posted events (queued calls), zero timers and the deferred deletes. Where something must not
// happen and would be queued if it were going to, this is the event that would come first.
inline bool waitForQueuedWork(int ms = 60000) {
    auto posted = std::make_shared<bool>(false);
    auto timed = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [posted] { *posted = true; }, Qt::QueuedConnection);
    QTimer::singleShot(0, QCoreApplication::instance(), [timed] { *timed = true; });
    const bool reached = waitForMainQueue(ms) && waitFor([&] { return *posted && *timed; }, ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return reached;
}

// Waits until the pools of every class of service have no work running or queued, and then for
// what that work queued on the main thread. Where something must not happen and would run on a
// pool if it were going to, this is the point by which it would have.
inline bool waitForPoolWork(int ms = 60000) {
    using nuvra::platform::QualityOfService;
    for (const QualityOfService qos : {QualityOfService::UserInitiated, QualityOfService::Default,
                                       QualityOfService::Utility, QualityOfService::Background})
        if (!waitFor([qos] { return nuvra::platform::threadPool(qos).waitForDone(0); }, ms))
            return false;
    return waitForQueuedWork(ms);
}

// Lets queued work run for a fixed while. Not for a test's outcome: where something must not happen,
// say so at the call ("nothing must arrive: a while to see nothing comes").
inline void settle(int ms = 100) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
