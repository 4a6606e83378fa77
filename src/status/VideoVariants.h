#pragma once

#include "model/MediaEntity.h"
#include "model/VideoEntityVariant.h"

#include <QUrl>
#include <functional>
#include <optional>

namespace nuvra::status {

// A rendition a player can take: content type exactly "video/mp4" (none does not qualify).
bool isMP4Variant(const model::VideoEntityVariant& variant);

// Among the variants that match, the one of the highest bitrate; of equal highest bitrates the
// first in list order. None when no variant matches.
std::optional<model::VideoEntityVariant>
highestBitrateVariant(const model::ModelList<model::VideoEntityVariant>& variants,
                      const std::function<bool(const model::VideoEntityVariant&)>& matching = isMP4Variant);

// What a player or a download of the video is given: the address of its highest-bitrate MPEG-4
// rendition when that is a web address the app may fetch (https, or http to this machine). None
// otherwise: a player takes any address it has a source for, so a local file, a device or a socket
// named in the service's answer would be opened as well.
std::optional<QUrl> playableAddress(const model::MediaEntity& entity);

} // namespace nuvra::status
