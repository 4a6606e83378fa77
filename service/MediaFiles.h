#pragma once

#include "ServiceState.h"

#include <optional>

namespace nuvra::service {

namespace MediaFiles {
// The sample media files served under /media/: generated pictures (PNG or JPEG, size from an
// optional "-WxH" in the name), a tiny MPEG-4 placeholder, an HLS playlist and a GIF.
std::optional<ServiceMedia> sample(const QString& name);
QByteArray contentTypeFor(const QString& mediaType, QString* extension);
} // namespace MediaFiles

} // namespace nuvra::service

// namespace MediaFiles
