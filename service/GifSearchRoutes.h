#pragma once

#include "HttpTypes.h"

#include <QByteArray>

namespace nuvra::service {

// The stand-in of the GIF service, unsigned, under "/gifs/": "v1/gifs/trending" and
// "v1/gifs/search" (api_key, limit, q) in the GIF service's reply shape, and the small animated
// GIFs they point at ("/gifs/media/gif-N-WxH.gif") with their MPEG-4 previews
// ("/gifs/media/gif-N-WxH.mp4"). The key is "nuvra-gif-key".
inline constexpr const char* kGifApiKey = "nuvra-gif-key";
bool isGifSearchPath(const QByteArray& path);
HttpResponse handleGifSearch(const HttpRequest& request);

// A small animated GIF of two frames in two colours (the index picks them).
QByteArray sampleGif(int index, int width, int height);
// Its preview: one second of the GIF's two colours (half a second each) under a white bar that
// moves across, as a playable MPEG-4 file.
QByteArray sampleGifPreview(int index, int width, int height);

} // namespace nuvra::service
