/*
 * Provides the main, global and serial queues behind one handle, which forwards to a shared Impl.
 * Main work goes to the main thread, global work straight to the thread pool of its quality of
 * service. A serial queue holds its jobs in a deque and puts one drain at a time on the pool; each
 * drain runs one job and schedules the next. While a pool job runs, a thread-local pointer names
 * its queue for currentLabel().
 */
#include "platform/DispatchQueue.h"

#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/ThreadPools.h"

#include <QThreadPool>

#include <deque>
#include <mutex>

namespace nuvra::platform {

namespace {

// Points at a label owned by the queue's Impl, which the running job keeps alive; null outside
// such a job.
thread_local const QString* runningLabel = nullptr;

// Marks the running job's queue for currentLabel(), restoring the outer one afterwards.
class LabelScope {
public:
    explicit LabelScope(const QString& label) : outer_(runningLabel) { runningLabel = &label; }
    ~LabelScope() { runningLabel = outer_; }

private:
    const QString* outer_;
};

QString priorityName(QualityOfService qos) {
    switch (qos) {
    case QualityOfService::UserInteractive: return QStringLiteral("user-interactive");
    case QualityOfService::UserInitiated: return QStringLiteral("user-initiated");
    case QualityOfService::Default: return QStringLiteral("default");
    case QualityOfService::Utility: return QStringLiteral("utility");
    case QualityOfService::Background: return QStringLiteral("background");
    }
    return QStringLiteral("default");
}

} // namespace

// Shared ownership lets work handed to the pool hold its queue, so a queue may outlive its
// handles.
class DispatchQueue::Impl : public std::enable_shared_from_this<DispatchQueue::Impl> {
public:
    Impl(QString label, QualityOfService qos) : label(std::move(label)), qos(qos) {}
    virtual ~Impl() = default;
    virtual void submit(std::function<void()> work) = 0;
    virtual bool isMain() const { return false; }
    virtual bool isSerial() const { return false; }

    const QString label;
    const QualityOfService qos;
};

namespace {

class MainQueue final : public DispatchQueue::Impl {
public:
    MainQueue() : Impl(QStringLiteral("main"), QualityOfService::UserInteractive) {}
    // Sets no LabelScope; currentLabel() recognises the main thread by itself.
    void submit(std::function<void()> work) override { runOnMain(std::move(work)); }
    bool isMain() const override { return true; }
};

class GlobalQueue final : public DispatchQueue::Impl {
public:
    explicit GlobalQueue(QualityOfService qos) : Impl(QStringLiteral("global.") + priorityName(qos), qos) {}
    void submit(std::function<void()> work) override {
        startPoolWork(qos, [self = shared_from_this(), work = std::move(work)] {
            LabelScope scope(self->label);
            work();
        });
    }
};

class SerialQueue final : public DispatchQueue::Impl {
public:
    using Impl::Impl;

    void submit(std::function<void()> work) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(work));
            // draining_ means that a drain is scheduled or running, and that drain will reach the
            // new job. A second one could run two jobs at once and break the serial order.
            if (draining_)
                return;
            draining_ = true;
        }
        // Called with the mutex released, because a Drain destroyed without running locks it again
        // in dropJobs().
        scheduleDrain();
    }
    bool isSerial() const override { return true; }

private:
    // A scheduled drain. The drain keeps the queue alive, so queued work runs even after every
    // handle is gone. A drain that never runs (the pools finished as the program ends) drops the
    // queue's jobs: they often hold the queue's owner, which holds the queue.
    struct Drain {
        std::shared_ptr<SerialQueue> queue;
        bool ran = false;
        ~Drain() {
            if (!ran && queue)
                queue->dropJobs();
        }
    };

    void scheduleDrain() {
        // Shared, so that copies of the pool's function refer to one Drain: its destructor acts
        // once, when the last copy is gone.
        auto drain = std::make_shared<Drain>();
        drain->queue = std::static_pointer_cast<SerialQueue>(shared_from_this());
        startPoolWork(qos, [drain] {
            // Set before the job runs; otherwise the destructor would discard the jobs still
            // queued behind it.
            drain->ran = true;
            drain->queue->drainOne();
        });
    }

    void dropJobs() {
        // Declared outside the lock so that the jobs are destroyed after it is released: what they
        // hold may call back into this queue as it goes.
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(jobs_);
            draining_ = false;
        }
    }

    // Runs one job, then hands the pool thread back and queues the next drain, so one busy
    // serial queue cannot starve the others sharing the pool.
    void drainOne() {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            // The deque is not empty here: a drain is scheduled only after a job was added or when
            // jobs were left over.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        {
            LabelScope scope(label);
            // Runs without the lock, so a job may submit to its own queue; the new job is appended
            // and runs later.
            job();
        }
        {
            std::lock_guard lock(mutex_);
            // Testing for emptiness and clearing draining_ form one locked step, so a submit()
            // sees either a drain that will take its job or the need to start one. With A and B
            // queued, the first drain runs A and schedules another; that one runs B and clears the
            // flag.
            if (jobs_.empty()) {
                draining_ = false;
                return;
            }
        }
        scheduleDrain();
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    bool draining_ = false;
};

} // namespace

DispatchQueue DispatchQueue::main() {
    static const auto kImpl = std::make_shared<MainQueue>();
    return DispatchQueue(kImpl);
}

DispatchQueue DispatchQueue::global(QualityOfService qos) {
    // Indexed by the numeric value of qos, so the entries must stand in the order of
    // QualityOfService.
    static const std::shared_ptr<Impl> kQueues[] = {
        std::make_shared<GlobalQueue>(QualityOfService::UserInteractive),
        std::make_shared<GlobalQueue>(QualityOfService::UserInitiated),
        std::make_shared<GlobalQueue>(QualityOfService::Default),
        std::make_shared<GlobalQueue>(QualityOfService::Utility),
        std::make_shared<GlobalQueue>(QualityOfService::Background),
    };
    return DispatchQueue(kQueues[static_cast<int>(qos)]);
}

// Each call makes a separate queue; two queues with the same label do not wait for each other.
DispatchQueue DispatchQueue::serial(const QString& label, QualityOfService qos) {
    return DispatchQueue(std::make_shared<SerialQueue>(label, qos));
}

void DispatchQueue::async(std::function<void()> work) const {
    impl_->submit(std::move(work));
}

void DispatchQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) const {
    if (impl_->isMain()) {
        Scheduler::shared().runAfter(delay, std::move(work));
        return;
    }
    // The delay only postpones the submit: on a serial queue the work then lines up behind the
    // jobs already there. Capturing impl keeps the queue alive until that time.
    Scheduler::shared().runAfter(delay,
                                 [impl = impl_, work = std::move(work)]() mutable { impl->submit(std::move(work)); });
}

QString DispatchQueue::label() const {
    return impl_->label;
}
bool DispatchQueue::isMain() const {
    return impl_->isMain();
}
bool DispatchQueue::isSerial() const {
    return impl_->isSerial();
}

// A job's own label comes first, then "main" on the main thread; other threads get an empty
// string.
QString DispatchQueue::currentLabel() {
    if (runningLabel)
        return *runningLabel;
    if (isMainThread())
        return QStringLiteral("main");
    return {};
}

} // namespace nuvra::platform
