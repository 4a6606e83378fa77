#pragma once

#include "kit/ImageRequest.h"
#include "model/MediaEntity.h"

#include <QString>

#include <optional>

namespace nuvra::status {

// The name under which the media screens register the outside photo service's loader with the
// shared image loader; that service's addresses load through nothing else.
inline const QString kPhotoServiceLoaderName = QStringLiteral("instagram");

// How a medium's picture is asked for: a post of the outside photo service through that loader,
// any other medium plainly. None for such a post while no such loader is registered.
std::optional<kit::ImageRequest> imageRequestFor(const model::MediaEntity& entity);

} // namespace nuvra::status
