#pragma once

#include <QReadWriteLock>

namespace nuvra::store {

// Each worker's read of an observed result whole, for the observation's first delivery, waits for
// this lock (for reading) before it starts. Held for writing it holds back every read not yet
// started: what a view shows before the whole result comes can then be seen.
QReadWriteLock& trackerBuildsGate();

} // namespace nuvra::store
