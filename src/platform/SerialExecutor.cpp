/*
 * Chains jobs so that finishing one starts the next. submit() starts the chain only when it is
 * idle; after that each completion calls startNext(), which takes the front job or marks the chain
 * idle. The queued block and its completion hold the shared state, so the chain outlives the
 * executor object.
 */
#include "platform/SerialExecutor.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace nuvra::platform {

namespace {

// Calls finish exactly once: on the first explicit call, or when the last copy goes away.
class OneShot {
public:
    explicit OneShot(std::function<void()> finish) : finish_(std::move(finish)) {}
    ~OneShot() { fire(); }
    void fire() {
        if (!fired_.exchange(true))
            finish_();
    }

private:
    std::function<void()> finish_;
    std::atomic<bool> fired_{false};
};

} // namespace

class SerialExecutor::State : public std::enable_shared_from_this<SerialExecutor::State> {
public:
    State(const QString& label, QualityOfService qos) : label(label), queue_(DispatchQueue::serial(label, qos)) {}

    void submit(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            if (busy_)
                return;
            busy_ = true;
        }
        // Outside the lock, because startNext() takes the same mutex. If B is submitted while A is
        // running, B returns above and is started by A's completion.
        startNext();
    }

    const QString label;

private:
    void startNext() {
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty()) {
                // Cleared under the lock that found the deque empty, so a concurrent submit() is
                // either seen here or starts the chain itself.
                busy_ = false;
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // The queue's label is visible to the synchronous part of the job.
        queue_.async([self = shared_from_this(), job = std::move(job)] {
            auto once = std::make_shared<OneShot>([self] { self->startNext(); });
            job([once] { once->fire(); });
        });
    }

    DispatchQueue queue_;
    std::mutex mutex_;
    std::deque<Job> jobs_;
    bool busy_ = false;
};

SerialExecutor::SerialExecutor(const QString& label, QualityOfService qos)
    : state_(std::make_shared<State>(label, qos)) {}

SerialExecutor::~SerialExecutor() = default;

void SerialExecutor::submit(Job job) {
    state_->submit(std::move(job));
}

QString SerialExecutor::label() const {
    return state_->label;
}

} // namespace nuvra::platform
