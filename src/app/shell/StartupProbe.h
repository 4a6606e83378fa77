#pragma once

namespace nuvra::app::shell {

// For start-up measurements: when the environment variable NUVRA_QUIT_AFTER_FIRST_PAINT is set, the
// first time a row of a home timeline has been painted the program writes "first-paint" as a line
// to standard output and quits. Without the variable nothing is installed.
void installStartupProbe();

} // namespace nuvra::app::shell
