/*
 * Turns core dumps off for the process unless the environment variable is exactly "1", then
 * reports the state the kernel gives.
 */
#include "platform/CrashDumps.h"

#include <QtGlobal>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace nuvra::platform {

bool keepSecretsOutOfCrashDumps() {
    if (qEnvironmentVariable(kCoreDumpsVariable) != QLatin1String("1")) {
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
        rlimit limit{};
        if (::getrlimit(RLIMIT_CORE, &limit) == 0) {
            // Only the soft limit drops; the hard limit stays as read.
            limit.rlim_cur = 0;
            ::setrlimit(RLIMIT_CORE, &limit);
        }
    }
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1;
}

} // namespace nuvra::platform
