#pragma once

#include "platform/Scheduler.h"

#include <map>
#include <mutex>

namespace nuvra::platform {

// A scheduler whose clock only moves when told to: advance() runs every timer that falls due,
// in time order, on the calling thread. For tests of time rules without waiting.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    ~ManualScheduler() override;

    QDateTime now() const override;
    void runAfter(std::chrono::milliseconds delay, std::function<void()> fn) override;
    Timer start(std::chrono::milliseconds interval, bool repeats, std::function<void()> tick) override;

    // Moves the clock forward, running due work as its time comes. Work scheduled by that
    // work runs too when it falls inside the advanced span.
    void advance(std::chrono::milliseconds span);
    // Moves the clock without running anything (a jump of the wall clock).
    void setNow(QDateTime now);
    // Number of one-shot and repeating entries still waiting.
    int pendingCount() const;

private:
    struct Entry;
    class Control;
    void schedule(std::shared_ptr<Entry> entry);

    mutable std::mutex mutex_;
    QDateTime start_;
    qint64 elapsedMs_ = 0;
    quint64 sequence_ = 0;
    // Keyed by (due time in ms, insertion order) so equal times run in scheduling order.
    std::map<std::pair<qint64, quint64>, std::shared_ptr<Entry>> queue_;
};

} // namespace nuvra::platform
