#include "platform/ManualScheduler.h"

namespace platform {

struct ManualScheduler::Entry {
    std::function<void()> fn;
    qint64 intervalMs = 0;
    bool repeats = false;
    bool active = true;
    qint64 dueMs = 0;
};

class ManualScheduler::Control final : public Timer::Control {
public:
    Control(ManualScheduler* owner, std::shared_ptr<Entry> entry) : m_owner(owner), m_entry(std::move(entry)) {}
    void stop() override {
        std::lock_guard lock(m_owner->m_mutex);
        m_entry->active = false;
    }
    bool isActive() const override {
        std::lock_guard lock(m_owner->m_mutex);
        return m_entry->active;
    }

private:
    ManualScheduler* m_owner;
    std::shared_ptr<Entry> m_entry;
};

ManualScheduler::ManualScheduler(QDateTime start) : m_start(std::move(start)) {}

ManualScheduler::~ManualScheduler() = default;

QDateTime ManualScheduler::now() const {
    std::lock_guard lock(m_mutex);
    return m_start.addMSecs(m_elapsedMs);
}

void ManualScheduler::setNow(QDateTime now) {
    std::lock_guard lock(m_mutex);
    m_start = now.addMSecs(-m_elapsedMs);
}

void ManualScheduler::schedule(std::shared_ptr<Entry> entry) {
    m_queue.emplace(std::make_pair(entry->dueMs, m_sequence++), std::move(entry));
}

void ManualScheduler::runAfter(std::chrono::milliseconds delay, std::function<void()> fn) {
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(fn);
    std::lock_guard lock(m_mutex);
    entry->dueMs = m_elapsedMs + std::max<qint64>(0, delay.count());
    schedule(std::move(entry));
}

Timer ManualScheduler::start(std::chrono::milliseconds interval, bool repeats, std::function<void()> tick) {
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(tick);
    entry->repeats = repeats;
    entry->intervalMs = std::max<qint64>(1, interval.count());
    {
        std::lock_guard lock(m_mutex);
        entry->dueMs = m_elapsedMs + entry->intervalMs;
        schedule(entry);
    }
    return Timer(std::make_shared<Control>(this, entry));
}

void ManualScheduler::advance(std::chrono::milliseconds span) {
    qint64 target;
    {
        std::lock_guard lock(m_mutex);
        target = m_elapsedMs + std::max<qint64>(0, span.count());
    }
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty() || m_queue.begin()->first.first > target) {
                m_elapsedMs = target;
                return;
            }
            auto first = m_queue.begin();
            entry = first->second;
            m_queue.erase(first);
            m_elapsedMs = entry->dueMs;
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
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const auto& [key, entry] : m_queue)
        count += entry->active ? 1 : 0;
    return count;
}

} // namespace platform
