#pragma once

namespace nuvra::shell::StartupTrace {

// For start-up profiling: when the environment variable NUVRA_STARTUP_TRACE is set, each mark writes
// "startup <ms> <step>" to standard error, the milliseconds counted from the program's start. Without
// the variable a mark does nothing but test a flag.
void mark(const char* step);

} // namespace nuvra::shell::StartupTrace
