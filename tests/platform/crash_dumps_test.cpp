#include "platform/CrashDumps.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nuvra::platform;

namespace {

struct Outcome {
    bool dumpable = false;
    bool coreLimitZero = false;
    bool answeredDumpable = false;
};

// What a fresh process shows after the call, with the variable as given (nullptr: not set) and a
// core size limit that would allow a core: run in a child, so this program stays as it was.
Outcome inChild(const char* variable) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (variable)
            ::setenv(kCoreDumpsVariable, variable, 1);
        else
            ::unsetenv(kCoreDumpsVariable);
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        rlimit limit{};
        ::getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max == 0 ? 0 : (limit.rlim_max == RLIM_INFINITY ? 1 << 20 : limit.rlim_max);
        ::setrlimit(RLIMIT_CORE, &limit);
        const bool answered = keepSecretsOutOfCrashDumps();
        ::getrlimit(RLIMIT_CORE, &limit);
        const bool dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1;
        ::_exit((dumpable ? 1 : 0) | (limit.rlim_cur == 0 ? 2 : 0) | (answered ? 4 : 0));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    const int bits = WEXITSTATUS(status);
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// A crash writes no core file holding the tokens unless the person debugging asks for one.
TEST(CrashDumps, TheProcessIsNotDumpableUnlessTheVariableAsksForIt) {
    struct Case {
        const char* name;
        const char* variable;
        bool dumpable;
    };
    const Case cases[] = {
        {"not set", nullptr, false},
        {"set to 1", "1", true},
        {"set to 0", "0", false},
        {"set to something else", "yes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = inChild(c.variable);
        EXPECT_EQ(outcome.dumpable, c.dumpable);
        EXPECT_EQ(outcome.answeredDumpable, c.dumpable);
        if (!c.dumpable) {
            EXPECT_TRUE(outcome.coreLimitZero);
        }
    }
}

} // namespace
