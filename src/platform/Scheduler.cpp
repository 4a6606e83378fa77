#include "platform/Scheduler.h"

#include "platform/QtScheduler.h"

#include <atomic>

namespace platform {

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        stop();
        m_control = std::move(other.m_control);
    }
    return *this;
}

Timer::~Timer() { stop(); }

void Timer::stop() {
    if (m_control) {
        m_control->stop();
        m_control.reset();
    }
}

bool Timer::isActive() const { return m_control && m_control->isActive(); }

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

void Scheduler::setShared(Scheduler* scheduler) { installed.store(scheduler); }

ScopedScheduler::ScopedScheduler(Scheduler& scheduler) : m_previous(installed.load()) {
    Scheduler::setShared(&scheduler);
}

ScopedScheduler::~ScopedScheduler() { Scheduler::setShared(m_previous); }

} // namespace platform
