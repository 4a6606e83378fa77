#pragma once

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace nuvra::platform {

// Where the app may send a request: https anywhere; plain http only to this machine (localhost or
// a loopback address), for the local stand-in of the service. Anything else is refused unsent.
bool isAllowedNetworkAddress(const QUrl& url);

// Whether a request that went to `from` may follow a redirect to `to`: `to` is an allowed address,
// and plain http only where the hop came over plain http from that same host (https never goes on
// over plain http, and plain http never moves to another host).
bool isAllowedRedirect(const QUrl& from, const QUrl& to);

// The most redirects a fetch follows.
inline constexpr int kMaxRedirects = 5;

// Sends a GET that follows redirects only as isAllowedRedirect allows, hop by hop from the address
// the hop left, and at most kMaxRedirects of them. A refused hop aborts the reply before anything is
// asked of the address it names; refusedRedirect then tells that address. The caller checks the
// first address itself (isAllowedNetworkAddress) before sending.
QNetworkReply* getFollowingPolicy(QNetworkAccessManager& network, QNetworkRequest request);
std::optional<QUrl> refusedRedirect(const QNetworkReply* reply);

} // namespace nuvra::platform
