#include "platform/ThreadPools.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace platform {

namespace {

struct Pool {
    Pool(int minimumThreads, QThread::Priority priority) {
        pool.setMaxThreadCount(std::max(minimumThreads, QThread::idealThreadCount()));
        pool.setThreadPriority(priority);
        pool.setExpiryTimeout(30000);
    }
    QThreadPool pool;
};

} // namespace

QThreadPool& threadPool(QualityOfService qos) {
    static Pool userInitiated(4, QThread::HighPriority);
    static Pool normal(4, QThread::NormalPriority);
    static Pool utility(2, QThread::LowPriority);
    static Pool background(2, QThread::LowestPriority);
    switch (qos) {
    case QualityOfService::UserInteractive:
    case QualityOfService::UserInitiated:
        return userInitiated.pool;
    case QualityOfService::Default:
        return normal.pool;
    case QualityOfService::Utility:
        return utility.pool;
    case QualityOfService::Background:
        return background.pool;
    }
    return normal.pool;
}

} // namespace platform
