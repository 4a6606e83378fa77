#pragma once

namespace nuvra::testsupport {

// Has the test program write its failures again at its end: a long log (the monkey's, under
// faults) is often read from its end.
void repeatFailuresAtTheEnd();

} // namespace nuvra::testsupport
