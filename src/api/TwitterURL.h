#pragma once

#include <QUrl>

struct ApiSettings;

// The base address a request path is resolved against.
enum class TwitterURL { api, upload, stream, userStream, siteStream, oauth, tweetmarker };

QUrl baseAddress(TwitterURL base, const ApiSettings& settings);
