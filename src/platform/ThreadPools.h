#pragma once

#include "platform/QualityOfService.h"

class QThreadPool;

namespace platform {

// The thread pool behind the global queue of each quality of service. User-interactive work
// shares the user-initiated pool. Pools do not grow when a thread blocks, so work here never
// blocks waiting for other work of the same pool.
QThreadPool& threadPool(QualityOfService qos);

} // namespace platform
