#pragma once

namespace nuvra::shell::StartupTrace {

// For start-up profiling: when the environment variable NUVRA_STARTUP_TRACE is set, each mark writes
// "startup <ms> <step>" to standard error, the milliseconds counted from the program's start, and
// what the calling thread (the main thread: every step is one of its own) has spent so far: its CPU
// time, its time runnable but waiting for a core and its time asleep, since the process started,
// and the instructions it ran in user space since the first mark (where the system lets a process
// count them). Without the variable a mark does nothing but test a flag.
void mark(const char* step);

} // namespace nuvra::shell::StartupTrace
