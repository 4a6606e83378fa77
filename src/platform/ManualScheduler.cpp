#include "platform/ManualScheduler.h"

#include <atomic>

namespace nuvra::platform {

struct ManualScheduler::Entry {
    std::function<void()> fn;
    qint64 intervalMs = 0;
    bool repeats = false;
    // Atomic, not under the scheduler's lock: a timer may outlive its scheduler (work of one test
    // still finishing after the next began), and stopping it must not touch the scheduler.
    std::atomic<bool> active{true};
    qint64 dueMs = 0;
};

class ManualScheduler::Control final : public Timer::Control {
public:
    explicit Control(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    void stop() override { entry_->active = false; }
    bool isActive() const override { return entry_->active; }

private:
    std::shared_ptr<Entry> entry_;
};

ManualScheduler::ManualScheduler(QDateTime start) : start_(std::move(start)) {}

ManualScheduler::~ManualScheduler() = default;

QDateTime ManualScheduler::now() const {
    std::lock_guard lock(mutex_);
    return start_.addMSecs(elapsedMs_);
}

void ManualScheduler::setNow(QDateTime now) {
    std::lock_guard lock(mutex_);
    start_ = now.addMSecs(-elapsedMs_);
}

void ManualScheduler::schedule(std::shared_ptr<Entry> entry) {
    queue_.emplace(std::make_pair(entry->dueMs, sequence_++), std::move(entry));
}

void ManualScheduler::runAfter(std::chrono::milliseconds delay, std::function<void()> fn) {
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(fn);
    std::lock_guard lock(mutex_);
    entry->dueMs = elapsedMs_ + std::max<qint64>(0, delay.count());
    schedule(std::move(entry));
}

Timer ManualScheduler::start(std::chrono::milliseconds interval, bool repeats, std::function<void()> tick) {
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(tick);
    entry->repeats = repeats;
    entry->intervalMs = std::max<qint64>(1, interval.count());
    {
        std::lock_guard lock(mutex_);
        entry->dueMs = elapsedMs_ + entry->intervalMs;
        schedule(entry);
    }
    return Timer(std::make_shared<Control>(entry));
}

void ManualScheduler::advance(std::chrono::milliseconds span) {
    qint64 target;
    {
        std::lock_guard lock(mutex_);
        target = elapsedMs_ + std::max<qint64>(0, span.count());
    }
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty() || queue_.begin()->first.first > target) {
                elapsedMs_ = target;
                return;
            }
            auto first = queue_.begin();
            entry = first->second;
            queue_.erase(first);
            elapsedMs_ = entry->dueMs;
            if (!entry->active)
                continue;
            if (entry->repeats) {
                entry->dueMs += entry->intervalMs;
                schedule(entry);
            } else {
                entry->active = false;
            }
        }
        entry->fn();
    }
}

int ManualScheduler::pendingCount() const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& [key, entry] : queue_)
        count += entry->active ? 1 : 0;
    return count;
}

} // namespace nuvra::platform
