#pragma once

class QUrl;

namespace nuvra::platform {

// Where the app may send a request: https anywhere; plain http only to this machine (localhost or
// a loopback address), for the local stand-in of the service. Anything else is refused unsent.
bool isAllowedNetworkAddress(const QUrl& url);

} // namespace nuvra::platform
