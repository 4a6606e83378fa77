/*
 * Both kinds of picture share the same pixel limit; a remote address goes to the view unchanged,
 * while a local path is rewritten by urlForFile to go with the loader set on the request.
 */
#include "messages/AttachmentImage.h"

#include "kit/ImageView.h"
#include "kit/LocalImageDataLoader.h"
#include "model/AttachmentFolder.h"

#include <memory>

namespace nuvra::messages {

void showAttachmentImage(kit::ImageView& view, const QUrl& url, const QSize& maxPixelSize) {
    kit::ImageRequest request;
    request.maxPixelSize = maxPixelSize;
    if (!url.isLocalFile()) {
        view.setImageUrl(url, request);
        return;
    }
    request.loader = std::make_shared<kit::LocalImageDataLoader>(model::attachmentsFolder());
    view.setImageUrl(kit::LocalImageDataLoader::urlForFile(url.toLocalFile()), request);
}

} // namespace nuvra::messages
