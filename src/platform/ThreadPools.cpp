#include "platform/ThreadPools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace nuvra::platform {

namespace {

struct Pool {
    Pool(int minimumThreads, QThread::Priority priority) {
        pool.setMaxThreadCount(std::max(minimumThreads, QThread::idealThreadCount()));
        pool.setThreadPriority(priority);
        pool.setExpiryTimeout(30000);
    }
    QThreadPool pool;
};

constexpr QualityOfService everyPool[] = {QualityOfService::UserInitiated, QualityOfService::Default,
                                          QualityOfService::Utility, QualityOfService::Background};

std::atomic<bool> poolsFinished{false};

} // namespace

void startPoolWork(QualityOfService qos, std::function<void()> work) {
    if (poolsFinished.load(std::memory_order_acquire))
        return;
    threadPool(qos).start(std::move(work));
}

void finishPoolWork() {
    poolsFinished.store(true, std::memory_order_release);
    // Running work may wait for the main thread (a keychain read is answered there), and queued
    // work may queue more as it ends (a serial queue starts its next item): keep the main thread's
    // events flowing and clear the queues again until every pool is idle, within the bound.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        bool idle = true;
        for (const QualityOfService qos : everyPool) {
            QThreadPool& pool = threadPool(qos);
            pool.clear();
            if (!pool.waitForDone(10))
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
