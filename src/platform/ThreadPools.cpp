#include "platform/ThreadPools.h"

#include "platform/MainThread.h"
#include "platform/ThreadNiceness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace nuvra::platform {

namespace {

// Fixed sizes, whatever the core count: the work here waits on the network and the store's one
// writer far more than it computes, and every thread that touches the store keeps a store handle
// of its own (its row cache and SQLite's page cache and mapping), so a thread a core would grow the
// memory with the machine and gain nothing.
struct Pool {
    Pool(int threads, QThread::Priority priority) {
        pool.setMaxThreadCount(threads);
        pool.setThreadPriority(priority);
        pool.setExpiryTimeout(30000);
    }
    QThreadPool pool;
};

constexpr QualityOfService kEveryPool[] = {QualityOfService::UserInitiated, QualityOfService::Default,
                                           QualityOfService::Utility, QualityOfService::Background};

std::atomic<bool> poolsFinished{false};

QMutex& otherPoolsMutex() {
    static QMutex mutex;
    return mutex;
}

QList<QThreadPool*>& otherPools() {
    static QList<QThreadPool*> pools;
    return pools;
}

QList<QThreadPool*> everyPoolToFinish() {
    QList<QThreadPool*> pools;
    for (const QualityOfService qos : kEveryPool)
        pools.append(&threadPool(qos));
    QMutexLocker lock(&otherPoolsMutex());
    pools.append(otherPools());
    return pools;
}

// How much further down than the process a class of service runs. Under Linux's normal scheduler
// a thread's share of a busy core follows its nice value alone (QThread's priorities leave it as it
// is), so without this a warm-up or a trim takes a core from the main thread as much as the work
// the user waits for does.
int nicenessBelowProcess(QualityOfService qos) {
    return qos == QualityOfService::Background ? 10 : 0;
}

struct DeferredWork {
    QMutex mutex;
    int holds = 0; // the holds not yet released
    std::vector<std::function<void()>> starts;
};

DeferredWork& deferredWork() {
    static DeferredWork deferred;
    return deferred;
}

// Keeps start for the release when deferred work is held; false when it may run now.
bool deferWhileHeld(std::function<void()>& start) {
    DeferredWork& deferred = deferredWork();
    QMutexLocker lock(&deferred.mutex);
    if (deferred.holds == 0)
        return false;
    deferred.starts.push_back(std::move(start));
    return true;
}

void startOnPool(QualityOfService qos, std::function<void()> work) {
    const int below = nicenessBelowProcess(qos);
    if (below == 0) {
        threadPool(qos).start(std::move(work));
        return;
    }
    threadPool(qos).start([below, work = std::move(work)] {
        lowerThisThread(below);
        work();
    });
}

} // namespace

void startPoolWork(QualityOfService qos, std::function<void()> work) {
    if (poolsFinished.load(std::memory_order_acquire))
        return;
    if (qos == QualityOfService::UserInteractive || qos == QualityOfService::UserInitiated) {
        startOnPool(qos, std::move(work));
        return;
    }
    startDeferrableWork([qos, work = std::move(work)]() mutable { startOnPool(qos, std::move(work)); });
}

void startDeferrableWork(std::function<void()> start) {
    if (poolsFinished.load(std::memory_order_acquire))
        return;
    if (!deferWhileHeld(start))
        start();
}

Hold holdDeferredPoolWork() {
    assertMainThread("holdDeferredPoolWork");
    {
        QMutexLocker lock(&deferredWork().mutex);
        ++deferredWork().holds;
    }
    return Hold([] {
        assertMainThread("the deferred pool work's release");
        std::vector<std::function<void()>> starts;
        {
            QMutexLocker lock(&deferredWork().mutex);
            if (--deferredWork().holds > 0)
                return;
            starts.swap(deferredWork().starts);
        }
        if (poolsFinished.load(std::memory_order_acquire))
            return;
        for (std::function<void()>& start : starts)
            start();
    });
}

void finishWithPoolWork(QThreadPool* pool) {
    QMutexLocker lock(&otherPoolsMutex());
    if (!otherPools().contains(pool))
        otherPools().append(pool);
}

void forgetPool(QThreadPool* pool) {
    QMutexLocker lock(&otherPoolsMutex());
    otherPools().removeAll(pool);
}

void finishPoolWork() {
    poolsFinished.store(true, std::memory_order_release);
    std::vector<std::function<void()>> neverStarted;
    {
        QMutexLocker lock(&deferredWork().mutex);
        neverStarted.swap(deferredWork().starts);
    }
    neverStarted.clear(); // what they hold goes now, while the application still exists
    // Running work may wait for the main thread (a keychain read is answered there), and queued
    // work may queue more as it ends (a serial queue starts its next item): keep the main thread's
    // events flowing and clear the queues again until every pool is idle, within the bound.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        bool idle = true;
        for (QThreadPool* pool : everyPoolToFinish()) {
            pool->clear();
            if (!pool->waitForDone(10))
                idle = false;
        }
        if (idle)
            return;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

QThreadPool& threadPool(QualityOfService qos) {
    static Pool userInitiated(4, QThread::HighPriority);
    static Pool normal(4, QThread::NormalPriority);
    static Pool utility(2, QThread::LowPriority);
    static Pool background(2, QThread::LowestPriority);
    switch (qos) {
    case QualityOfService::UserInteractive:
    case QualityOfService::UserInitiated: return userInitiated.pool;
    case QualityOfService::Default: return normal.pool;
    case QualityOfService::Utility: return utility.pool;
    case QualityOfService::Background: return background.pool;
    }
    return normal.pool;
}

} // namespace nuvra::platform
