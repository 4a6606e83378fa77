#pragma once

#include "model/MediaEntity.h"

#include <cmath>

namespace nuvra::status {

// Media show at their own width-over-height ratio when they have a usable one. One without (0 for
// no size information, or anything that is not a positive finite number) shows at 16:9, the shape
// of every fixed media box as well.
inline constexpr double kDefaultMediaAspectRatio = 16.0 / 9.0;
// Height per width of a 16:9 box.
inline constexpr double kDefaultMediaHeightPerWidth = 9.0 / 16.0;
static_assert(1.0 / kDefaultMediaAspectRatio == kDefaultMediaHeightPerWidth);

inline double mediaAspectRatio(double ratio) {
    return ratio > 0 && std::isfinite(ratio) ? ratio : kDefaultMediaAspectRatio;
}

inline double mediaAspectRatio(const model::MediaEntity& entity) {
    return mediaAspectRatio(entity.aspectRatio());
}

} // namespace nuvra::status
