#pragma once

#include "platform/Scheduler.h"

namespace nuvra::platform {

// The real scheduler: the wall clock and QTimers living on the main thread.
class QtScheduler final : public Scheduler {
public:
    QDateTime now() const override;
    void runAfter(std::chrono::milliseconds delay, std::function<void()> fn) override;
    Timer start(std::chrono::milliseconds interval, bool repeats, std::function<void()> tick) override;
};

} // namespace nuvra::platform
