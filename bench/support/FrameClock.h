#pragma once

#include <ctime>

// The wall time of a stretch of work and the calling thread's CPU time in it, in milliseconds. On a
// loaded machine the wall time also holds the time the thread waited for a core; the CPU time is
// what the work itself cost, so a frame whose CPU time is over its goal misses it on any machine.
class FrameClock {
public:
    FrameClock() { restart(); }
    void restart() {
        wall_ = now(CLOCK_MONOTONIC);
        cpu_ = now(CLOCK_THREAD_CPUTIME_ID);
    }
    double wallMs() const { return (now(CLOCK_MONOTONIC) - wall_) * 1e3; }
    double cpuMs() const { return (now(CLOCK_THREAD_CPUTIME_ID) - cpu_) * 1e3; }

private:
    static double now(clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    double wall_ = 0;
    double cpu_ = 0;
};
