#pragma once

#include "ServiceState.h"

#include <optional>

namespace nuvra::service {

namespace MediaFiles {
// The sample media files served under /media/: generated pictures (PNG or JPEG, size from an
// optional "-WxH" in the name), a short playable MPEG-4 video, an HLS playlist and a GIF;
// "animated-WxH-Nf.gif" is an animation of N frames of that size, "heavy-Nmb.jpg" a small picture
// in a body of N megabytes, "solid-RRGGBB-WxH-Nf.avi" an uncompressed video of N frames of one colour.
std::optional<ServiceMedia> sample(const QString& name);
// The outside photo service's post page of a shortcode ("/p/<shortcode>/?__a=1"): JSON whose
// "graphql"."shortcode_media"."display_url" is a picture under /media/. The shortcode "login"
// answers with an HTML sign-in page instead, as the real service does to strangers; "missing" is
// not found; "elsewhere" names a picture on a plain-HTTP host that is not this machine.
std::optional<ServiceMedia> photoServicePost(const QString& shortcode);
QByteArray contentTypeFor(const QString& mediaType, QString* extension);
} // namespace MediaFiles

} // namespace nuvra::service

// namespace MediaFiles
