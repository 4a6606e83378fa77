#pragma once

#include "platform/Hold.h"

#include <functional>

namespace nuvra::platform {

// Qt loads its TLS backend (a plug-in, libssl and libcrypto) at the first secure request, on the
// thread that makes it: 15 to 40 ms, in whatever turn of the window asks first. Plain HTTP
// requests never load it. These load it on a worker instead, once per process. Main thread only.

// Starts the load, unless it has started; while it is held back, once it is let go.
void warmUpTls();

// Holds the load back while the hold lives: a launch keeps its libraries (and the dynamic loader's
// lock they take) out of the way of its first frame. Meanwhile `warmUpTls` and `afterTlsWarmUp`
// only note that it is wanted; work handed to the latter waits. The last hold's release lets the
// load go, starting it if it was asked for meanwhile.
Hold holdTlsWarmUp();

// Whether the load has started (or is done).
bool tlsWarmUpStarted();

// Whether the backend's load is done (always, where Qt has no TLS).
bool tlsWarmedUp();

// Runs `work` once the backend is loaded: at once when it is (or when Qt has no TLS), else from
// the event loop after the load, which this starts if nothing has. A secure request made through
// it does not load the backend on the main thread.
void afterTlsWarmUp(std::function<void()> work);

} // namespace nuvra::platform
