#pragma once

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nuvra::platform {

// Once a thread: its nice value `below` above the process's (higher is lower), at most 19. Under
// Linux's normal scheduler a thread's share of a busy core follows its nice value alone, and an
// unprivileged thread cannot bring it back down, so the thread stays there. Header-only, so the
// store, which links no platform code, lowers its own workers with it too.
inline void lowerThisThread(int below) {
    thread_local bool lowered = false;
    if (std::exchange(lowered, true))
        return;
    const auto thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return;
    setpriority(PRIO_PROCESS, thread, std::min(19, current + below));
}

} // namespace nuvra::platform
