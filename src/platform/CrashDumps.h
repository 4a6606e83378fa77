#pragma once

namespace nuvra::platform {

// Set to 1, this environment variable leaves the process dumpable, for a core file to go with a
// bug report or a debugger to attach.
inline constexpr char kCoreDumpsVariable[] = "NUVRA_CORE_DUMPS";

// Keeps the process out of core files, so the tokens and secrets it holds in memory never reach the
// disk when it crashes: the process is made not dumpable (which also keeps the user's other
// processes from reading its memory through /proc or a debugger) and its core size limit is zero,
// which the crash collectors that receive cores through a pipe honour. With NUVRA_CORE_DUMPS=1
// nothing is changed. Call once, first thing in main(). Returns whether the process may be dumped.
bool keepSecretsOutOfCrashDumps();

} // namespace nuvra::platform
