#pragma once

#include "platform/TweetTextEntity.h"

namespace nuvra::platform::tweettext {

// Links in text, left to right, by the service's published link rules: "http://" and
// "https://" links, and (when withoutProtocol) bare domains that end in a known top-level domain.
TweetTextEntities scanUrls(QStringView text, bool withoutProtocol);

} // namespace nuvra::platform::tweettext
