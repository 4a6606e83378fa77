#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace nuvra::compose {

// The largest GIF taken from the GIF service.
inline constexpr qint64 kMaxGifDownloadBytes = 15LL * 1024 * 1024;

// Fetches a GIF of the GIF service into a new file of the attachments folder: an upload reads
// local files only. The fetch is held to the address policy on every hop of a redirect, to
// kMaxGifDownloadBytes and to the disk's free space (kit/FileDownload.h). Main thread only. `done`
// runs once, on the main thread, with the file, or with none when the download fails (60 s at most)
// or what came is no GIF; it never runs once `context` is gone, which also ends the download.
void downloadGif(const QUrl& url, QObject* context, std::function<void(std::optional<QUrl>)> done);

} // namespace nuvra::compose
