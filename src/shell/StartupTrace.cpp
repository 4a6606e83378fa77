#include "shell/StartupTrace.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>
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

struct Trace {
    bool on = qEnvironmentVariableIsSet("NUVRA_STARTUP_TRACE");
    double startMs = on ? processStartMs() : 0;
};

const Trace& trace() {
    static const Trace t;
    return t;
}

} // namespace

void mark(const char* step) {
    const Trace& t = trace();
    if (!t.on)
        return;
    std::fprintf(stderr, "startup %8.1f ms  %s\n", monotonicMs() - t.startMs, step);
    std::fflush(stderr);
}

} // namespace nuvra::shell::StartupTrace
