#pragma once

#include "model/MediaEntity.h"
#include "model/VideoEntityVariant.h"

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

} // namespace nuvra::status
