#pragma once

#include "api/ApiSettings.h"
#include "api/TwitterClient.h"
#include "kit/ImageRequest.h"

#include <QUrl>

#include <memory>

namespace nuvra::status {

// The largest medium of a direct message fetched (its pictures and animations); a longer answer
// fails unread, by its announced length or as it arrives.
constexpr qint64 kMaxMessageMediaBytes = 20 * 1024 * 1024;

// Whether an address lies on the message-media host of the settings: the same scheme, host and
// port, over https (or plain http to a loopback host, the local service).
bool isMessageMediaAddress(const QUrl& url, const api::ApiSettings& settings = api::ApiSettings::current());

// The OAuth "Authorization" header value for GET of exactly this address with the client's
// credentials; none when the address does not lie on the message-media host, so a signature never
// goes to another host.
std::optional<QByteArray> messageMediaAuthorization(const QUrl& url, const api::TwitterClient& client,
                                                    const api::ApiSettings& settings = api::ApiSettings::current());

// The image request for a medium of a direct message. The media are private: an address on the
// message-media host is fetched by the client's signing loader (one per client, so the image caches
// keep one key per address), which signs each fetch as it starts and follows no redirect; any other
// address is an ordinary, unsigned request. Main thread.
kit::ImageRequest messageMediaRequest(const QUrl& url, const std::shared_ptr<api::TwitterClient>& client);

} // namespace nuvra::status
