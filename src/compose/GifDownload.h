#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace nuvra::compose {

// Fetches a GIF of the GIF service into a new file of the attachments folder: an upload reads
// local files only. Main thread only. `done` runs once, on the main thread, with the file, or with
// none when the download fails (60 s at most) or what came is no GIF; it never runs once `context`
// is gone, which also ends the download.
void downloadGif(const QUrl& url, QObject* context, std::function<void(std::optional<QUrl>)> done);

} // namespace nuvra::compose
