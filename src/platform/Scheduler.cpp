#include "platform/Scheduler.h"

#include "platform/QtScheduler.h"

#include <atomic>

namespace nuvra::platform {

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        stop();
        control_ = std::move(other.control_);
    }
    return *this;
}

Timer::~Timer() {
    stop();
}

void Timer::stop() {
    if (control_) {
        control_->stop();
        control_.reset();
    }
}

bool Timer::isActive() const {
    return control_ && control_->isActive();
}

namespace {
std::atomic<Scheduler*> installed{nullptr};

QtScheduler& qtScheduler() {
    // Never destroyed: pool work still running while the program's statics are destroyed may ask
    // for the time (the pools themselves are statics, and may be made before this one).
    static auto* scheduler = new QtScheduler;
    return *scheduler;
}
} // namespace

Scheduler& Scheduler::shared() {
    if (auto* scheduler = installed.load())
        return *scheduler;
    return qtScheduler();
}

void Scheduler::setShared(Scheduler* scheduler) {
    installed.store(scheduler);
}

ScopedScheduler::ScopedScheduler(Scheduler& scheduler) : previous_(installed.load()) {
    Scheduler::setShared(&scheduler);
}

ScopedScheduler::~ScopedScheduler() {
    Scheduler::setShared(previous_);
}

} // namespace nuvra::platform
