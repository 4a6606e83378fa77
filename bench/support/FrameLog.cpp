/*
 * Reports what a slow frame cost the thread, as the difference between its resource counters at
 * the frame's start and end. start() opens each frame, mark() notes moments within it, and
 * finish() prints one line if the wall time passed in exceeds the threshold. A negative threshold,
 * the default, turns all three off.
 */
#include "support/FrameLog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

namespace {

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

FrameLog::FrameLog() {
    // Text that is not a number reads as 0, which logs every frame that took any time.
    if (const char* value = std::getenv("NUVRA_FRAME_LOG"))
        thresholdMs_ = std::atof(value);
}

void FrameLog::start() {
    if (thresholdMs_ < 0)
        return;
    rusage usage{};
    // These are the calling thread's counters, so finish() must run on the same thread.
    getrusage(RUSAGE_THREAD, &usage);
    startMonotonic_ = monotonicSeconds();
    markCount_ = 0;
    user_ = seconds(usage.ru_utime);
    system_ = seconds(usage.ru_stime);
    minorFaults_ = usage.ru_minflt;
    majorFaults_ = usage.ru_majflt;
    waits_ = usage.ru_nvcsw;
    preemptions_ = usage.ru_nivcsw;
}

void FrameLog::mark() {
    if (thresholdMs_ >= 0 && markCount_ < 4)
        marks_[markCount_++] = monotonicSeconds();
}

void FrameLog::finish(const char* label, size_t index, double wallMs) {
    if (thresholdMs_ < 0 || wallMs <= thresholdMs_)
        return;
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    char steps[96] = "";
    int written = 0;
    double previous = startMonotonic_;
    // snprintf returns the length it wanted, which can exceed the room left; the size test then
    // ends the loop. Marks 2 and 5 ms after the start print as 2.000 / 3.000.
    for (int i = 0; i < markCount_ && written >= 0 && size_t(written) < sizeof steps; ++i) {
        written += std::snprintf(steps + written, sizeof steps - size_t(written), "%s%.3f", i ? " / " : ", steps ",
                                 (marks_[i] - previous) * 1e3);
        previous = marks_[i];
    }
    std::fprintf(stderr,
                 "frame %s #%zu at %.6f: wall %.3f ms, user %.3f ms, system %.3f ms, faults %ld minor %ld major, "
                 "switches %ld waited %ld preempted%s\n",
                 label, index, startMonotonic_, wallMs, (seconds(usage.ru_utime) - user_) * 1e3,
                 (seconds(usage.ru_stime) - system_) * 1e3, usage.ru_minflt - minorFaults_,
                 usage.ru_majflt - majorFaults_, usage.ru_nvcsw - waits_, usage.ru_nivcsw - preemptions_, steps);
}
