#pragma once

namespace nuvra::api {

// Qt loads its TLS backend (a plug-in, libssl and libcrypto, the system's certificate folder) at
// the first secure request, on the thread that makes it: 15 to 40 ms, in whatever frame of the
// window asks first. This starts that load on a worker, once per process; called as the
// application starts, so that its first request finds the backend ready.
void warmUpTls();

} // namespace nuvra::api
