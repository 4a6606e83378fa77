/*
 * Looks the loader up afresh on each call, so the answer follows the current registration, and
 * leaves the request's address for the caller to fill in.
 */
#include "status/MediaImageRequest.h"

#include "kit/ImageLoader.h"

namespace nuvra::status {

std::optional<kit::ImageRequest> imageRequestFor(const model::MediaEntity& entity) {
    kit::ImageRequest request;
    if (entity.type() == model::MediaEntity::Type::instagram) {
        request.loader = kit::ImageLoader::shared().loaderNamed(kPhotoServiceLoaderName);
        if (!request.loader)
            return std::nullopt;
    }
    return request;
}

} // namespace nuvra::status
