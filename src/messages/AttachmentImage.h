#pragma once

#include <QSize>
#include <QUrl>

namespace nuvra::kit {
class ImageView;
}

namespace nuvra::messages {

// Shows the picture of a message's own attachment (the one being written, or one whose send
// failed): a file of the attachments folder is read through the local loader, which the network
// path refuses; a remote address (a GIF of the GIF service) loads as any image does.
void showAttachmentImage(kit::ImageView& view, const QUrl& url, const QSize& maxPixelSize = {});

} // namespace nuvra::messages
