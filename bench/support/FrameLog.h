#pragma once

#include <cstddef>

// With NUVRA_FRAME_LOG=<ms> in the environment, each frame longer than that many milliseconds is
// written to standard error with what the main thread did meanwhile: its CPU time (user and
// system), page faults, context switches (voluntary: it waited; involuntary: it was put aside),
// and the frame's start on CLOCK_MONOTONIC, to find its samples in `perf record -k
// CLOCK_MONOTONIC`. Without the variable it costs a branch per frame.
class FrameLog {
public:
    FrameLog();
    // Before the frame's work; the thread's counters at that moment.
    void start();
    // Between the frame's steps (scroll, paint, posted events): their times go into the line.
    void mark();
    // After it: logs the frame if it was long. `label` names the frame's run, `index` the frame.
    void finish(const char* label, size_t index, double wallMs);

private:
    double thresholdMs_ = -1;
    double startMonotonic_ = 0;
    double marks_[4] = {};
    int markCount_ = 0;
    double user_ = 0, system_ = 0;
    long minorFaults_ = 0, majorFaults_ = 0, waits_ = 0, preemptions_ = 0;
};
