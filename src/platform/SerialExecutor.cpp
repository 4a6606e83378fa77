#include "platform/SerialExecutor.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// Calls finish exactly once: on the first explicit call, or when the last copy goes away.
class OneShot {
public:
    explicit OneShot(std::function<void()> finish) : m_finish(std::move(finish)) {}
    ~OneShot() { fire(); }
    void fire() {
        if (!m_fired.exchange(true))
            m_finish();
    }

private:
    std::function<void()> m_finish;
    std::atomic<bool> m_fired{false};
};

} // namespace

class SerialExecutor::State : public std::enable_shared_from_this<SerialExecutor::State> {
public:
    State(const QString& label, QualityOfService qos) : label(label), queue(DispatchQueue::serial(label, qos)) {}

    void submit(Job job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            if (m_busy)
                return;
            m_busy = true;
        }
        startNext();
    }

    const QString label;

private:
    void startNext() {
        Job job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                m_busy = false;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The queue's label is visible to the synchronous part of the job.
        queue.async([self = shared_from_this(), job = std::move(job)] {
            auto once = std::make_shared<OneShot>([self] { self->startNext(); });
            job([once] { once->fire(); });
        });
    }

    DispatchQueue queue;
    std::mutex m_mutex;
    std::deque<Job> m_jobs;
    bool m_busy = false;
};

SerialExecutor::SerialExecutor(const QString& label, QualityOfService qos)
    : m_state(std::make_shared<State>(label, qos)) {}

SerialExecutor::~SerialExecutor() = default;

void SerialExecutor::submit(Job job) { m_state->submit(std::move(job)); }

QString SerialExecutor::label() const { return m_state->label; }

} // namespace platform
