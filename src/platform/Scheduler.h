#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace nuvra::platform {

// A repeating or cancellable timer started by a Scheduler. Stopping (or destroying the handle)
// guarantees no later tick starts; a tick already running on the main thread finishes.
class Timer {
public:
    Timer() = default;
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&&) noexcept;
    ~Timer();

    void stop();
    bool isActive() const;

    class Control {
    public:
        virtual ~Control() = default;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
    };
    explicit Timer(std::shared_ptr<Control> control) : control_(std::move(control)) {}

private:
    std::shared_ptr<Control> control_;
};

// The time source and the main-thread timers of the application. Everything that waits or
// reads the time goes through Scheduler::shared(), so tests can put a ManualScheduler in its
// place and move time forward without sleeping.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    virtual QDateTime now() const = 0;

    // Runs fn once on the main thread after delay; may be called from any thread.
    virtual void runAfter(std::chrono::milliseconds delay, std::function<void()> fn) = 0;

    // Calls tick on the main thread every interval until the returned timer is stopped.
    // A single-shot timer (repeats == false) can be cancelled the same way.
    virtual Timer start(std::chrono::milliseconds interval, bool repeats, std::function<void()> tick) = 0;

    // The scheduler in use: the Qt one unless a test installed another.
    static Scheduler& shared();
    // Installs a scheduler (nullptr restores the Qt one). The caller keeps ownership and
    // uninstalls it before it goes away; ScopedScheduler does both.
    static void setShared(Scheduler* scheduler);
};

// Installs a scheduler for the lifetime of this object.
class ScopedScheduler {
public:
    explicit ScopedScheduler(Scheduler& scheduler);
    ~ScopedScheduler();
    ScopedScheduler(const ScopedScheduler&) = delete;
    ScopedScheduler& operator=(const ScopedScheduler&) = delete;

private:
    Scheduler* previous_;
};

} // namespace nuvra::platform
