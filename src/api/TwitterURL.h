#pragma once

#include <QUrl>

namespace nuvra::api {

struct ApiSettings;

// The base address a request path is resolved against.
enum class TwitterURL { api, upload, stream, userStream, siteStream, oauth, tweetmarker };

QUrl baseAddress(TwitterURL base, const ApiSettings& settings);

} // namespace nuvra::api
