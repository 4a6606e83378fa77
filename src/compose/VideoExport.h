#pragma once

#include <QString>
#include <QUrl>

#include <optional>

#include <functional>

namespace nuvra::compose {

// The service's video limits that let a file go as it is.
inline constexpr int kMaxVideoWidth = 1280;
inline constexpr int kMaxVideoHeight = 720;
inline constexpr qint64 kMaxVideoBytes = 512LL * 1024 * 1024;

struct VideoExportResult {
    QString file;           // empty: the video could not be exported
    bool temporary = false; // a file the export made, to remove once the post has ended
    QString error;          // why it failed, for the log
};

// Makes a video fit for upload: an MPEG-4 of H.264 within 1280 x 720 is sent unchanged; anything
// else is re-encoded to H.264 in MPEG-4 within 1280 x 720 into a temporary file. Runs on a pool
// thread; the completion runs there too, exactly once.
void exportVideoForUpload(const QString& source, std::function<void(const VideoExportResult&)> completion);

// A still of the video at one second (or its first frame), at most 400 x 400, as a JPEG in the
// attachments folder. Blocks while it decodes; none when no frame can be had.
std::optional<QUrl> makeVideoPreview(const QString& path);

// The video's length in seconds; none when it cannot be read.
std::optional<double> videoDuration(const QString& path);

// Whether an H.264 encoder is installed (GStreamer's x264enc or an equivalent).
bool canEncodeVideo();

} // namespace nuvra::compose
