#pragma once

class QUrl;

namespace nuvra::platform {

// Where the app may send a request: https anywhere; plain http only to this machine (localhost or
// a loopback address), for the local stand-in of the service. Anything else is refused unsent.
bool isAllowedNetworkAddress(const QUrl& url);

// Whether a request that went to `from` may follow a redirect to `to`: `to` is an allowed address,
// and plain http only where the hop came over plain http from that same host (https never goes on
// over plain http, and plain http never moves to another host).
bool isAllowedRedirect(const QUrl& from, const QUrl& to);

// The most redirects a fetch follows (see HttpFetch).
inline constexpr int kMaxRedirects = 5;

} // namespace nuvra::platform
