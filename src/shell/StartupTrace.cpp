#include "shell/StartupTrace.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nuvra::shell::StartupTrace {
namespace {

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The process's start on the same clock: the kernel counts it in clock ticks since boot, and the
// boot-time clock runs with the monotonic one apart from suspended time.
double processStartMs() {
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat)
        return monotonicMs();
    unsigned long long startTicks = 0;
    // Field 22 follows the command name in parentheses, which may hold spaces.
    const int read = std::fscanf(stat,
                                 "%*d (%*[^)]) %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d "
                                 "%*d %*d %*d %llu",
                                 &startTicks);
    std::fclose(stat);
    timespec boot{}, mono{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    const double bootMs = double(boot.tv_sec) * 1e3 + double(boot.tv_nsec) / 1e6;
    const double monoMs = double(mono.tv_sec) * 1e3 + double(mono.tv_nsec) / 1e6;
    if (read != 1)
        return monoMs;
    const double startBootMs = double(startTicks) * 1e3 / double(sysconf(_SC_CLK_TCK));
    return monoMs - (bootMs - startBootMs);
}

// The calling thread's time on a core and runnable without one, from the scheduler's statistics.
bool threadSchedule(double* runMs, double* waitMs) {
    std::FILE* stat = std::fopen("/proc/thread-self/schedstat", "r");
    if (!stat)
        return false;
    unsigned long long run = 0, wait = 0;
    const bool read = std::fscanf(stat, "%llu %llu", &run, &wait) == 2;
    std::fclose(stat);
    *runMs = double(run) / 1e6;
    *waitMs = double(wait) / 1e6;
    return read;
}

// A counter of the calling thread's instructions in user space, or -1 where the system does not
// allow it.
int openInstructionCounter() {
    perf_event_attr attr{};
    attr.size = sizeof(attr);
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    const long fd = syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0);
    return int(fd);
}

struct Trace {
    bool on = qEnvironmentVariableIsSet("NUVRA_STARTUP_TRACE");
    double startMs = on ? processStartMs() : 0;
    int instructions = on ? openInstructionCounter() : -1;
};

const Trace& trace() {
    static const Trace kT;
    return kT;
}

} // namespace

void mark(const char* step) {
    const Trace& t = trace();
    if (!t.on)
        return;
    const double elapsedMs = monotonicMs() - t.startMs;
    double runMs = 0, waitMs = 0;
    long long count = 0;
    if (t.instructions < 0 || ::read(t.instructions, &count, sizeof(count)) != sizeof(count))
        count = -1;
    char counted[48] = "";
    if (count >= 0)
        std::snprintf(counted, sizeof(counted), ", %.1f M instructions", double(count) / 1e6);
    if (threadSchedule(&runMs, &waitMs))
        std::fprintf(stderr, "startup %8.1f ms  %-28s cpu %6.1f ms, runnable %5.1f ms, asleep %5.1f ms%s\n", elapsedMs,
                     step, runMs, waitMs, elapsedMs - runMs - waitMs, counted);
    else
        std::fprintf(stderr, "startup %8.1f ms  %s\n", elapsedMs, step);
    std::fflush(stderr);
}

} // namespace nuvra::shell::StartupTrace
