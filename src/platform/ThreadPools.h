#pragma once

#include "platform/QualityOfService.h"

class QThreadPool;

namespace nuvra::platform {

// The thread pool behind the global queue of each quality of service. User-interactive work
// shares the user-initiated pool. Pools do not grow when a thread blocks, so work here never
// blocks waiting for other work of the same pool.
QThreadPool& threadPool(QualityOfService qos);

// Drops the queued work of every pool and waits (bounded) for the running work to end. Called as
// the program leaves its event loop, before static objects go: work still running then (a refresh,
// a decode) would otherwise use statics being destroyed.
void finishPoolWork();

} // namespace nuvra::platform
