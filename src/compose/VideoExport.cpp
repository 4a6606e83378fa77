/*
 * Decides whether a video can be uploaded as it is, re-encodes it when it cannot, and reads stills
 * and durations. exportVideoForUpload() runs exportNow() on a pool thread; that asks the video
 * tools module for the file's facts, then either returns the source itself or runs a GStreamer
 * pipeline into a new attachment file. An empty file in the result is the sign of failure. Without
 * the module no video can be exported, not even one that needs no change.
 */
#include "compose/VideoExport.h"

#include "compose/AttachmentFiles.h"
#include "compose/VideoTools.h"
#include "platform/DispatchQueue.h"
#include "platform/LogCategories.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace nuvra::compose {

namespace {

const QString kNoModule = QStringLiteral("the video tools module did not load");

// Within 1280 x 720 in the same proportions, even sides (the encoder needs them).
QSize fittedSize(int width, int height) {
    // The 1.0 keeps small videos from being enlarged, and max(1, ...) avoids a division by zero.
    // Clearing the lowest bit makes a side even: 1080 x 1920 is scaled by 0.375 to 405 x 720 and
    // ends as 404 x 720. The floor of 2 keeps a very thin video from getting a side of 0.
    double scale =
        std::min({1.0, double(kMaxVideoWidth) / std::max(1, width), double(kMaxVideoHeight) / std::max(1, height)});
    const int w = std::max(2, int(width * scale) & ~1);
    const int h = std::max(2, int(height * scale) & ~1);
    return {w, h};
}

// Quotes a path for the pipeline description.
QString quoted(const QString& path) {
    QString escaped = path;
    // Backslashes are doubled first; in the other order, those added before quotes would be
    // doubled as well.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

VideoExportResult exportNow(const QString& source) {
    VideoExportResult result;
    if (!QFileInfo(source).isFile()) {
        result.error = QStringLiteral("no such file");
        return result;
    }
    VideoToolsModule* tools = videoToolsModule();
    if (!tools) {
        result.error = kNoModule;
        return result;
    }
    const std::optional<VideoFacts> facts = tools->discover(source, &result.error);
    if (!facts)
        return result;
    // The limits are not swapped for upright videos: 720 x 1280 is too high and is re-encoded to
    // 404 x 720. Here temporary stays false, which keeps the source from being removed after the
    // post.
    if (facts->mp4 && facts->h264 && facts->width <= kMaxVideoWidth && facts->height <= kMaxVideoHeight &&
        QFileInfo(source).size() <= kMaxVideoBytes) {
        result.file = source;
        return result;
    }
    // Asked only now, so that a video which can go unchanged needs no encoder.
    if (!canEncodeVideo()) {
        result.error = QStringLiteral("no H.264 encoder is installed (GStreamer's x264enc)");
        return result;
    }
    const QSize size = fittedSize(facts->width, facts->height);
    const QString output = newAttachmentPath(QStringLiteral("mp4"));
    // The decoder is named d and the muxer m so that the sound branch added below can link to
    // both.
    QString description =
        QStringLiteral("filesrc location=%1 ! decodebin name=d d. ! queue ! videoconvert ! videoscale ! "
                       "video/x-raw,width=%2,height=%3 ! x264enc speed-preset=veryfast ! "
                       "mp4mux name=m faststart=true ! filesink location=%4")
            .arg(quoted(source))
            .arg(size.width())
            .arg(size.height())
            .arg(quoted(output));
    // Without this AAC encoder the video is exported silent rather than refused.
    if (facts->hasAudio && tools->hasElement(QStringLiteral("avenc_aac")))
        description += QStringLiteral(" d. ! queue ! audioconvert ! audioresample ! avenc_aac ! m.");
    if (!tools->runToEnd(description, &result.error)) {
        // Removes whatever the sink wrote before the failure; file stays empty, so the caller sees
        // no usable result.
        QFile::remove(output);
        return result;
    }
    result.file = output;
    result.temporary = true;
    return result;
}

} // namespace

std::optional<QUrl> makeVideoPreview(const QString& path) {
    VideoToolsModule* tools = videoToolsModule();
    QImage image = tools ? tools->still(path) : QImage();
    if (image.isNull())
        return std::nullopt;
    // The longer side becomes 400, so 1280 x 720 gives 400 x 225; a smaller picture is enlarged.
    image = image.scaled(400, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString file = newAttachmentPath(QStringLiteral("jpg"));
    if (!image.save(file, "JPEG", 100))
        return std::nullopt;
    return QUrl::fromLocalFile(file);
}

std::optional<double> videoDuration(const QString& path) {
    VideoToolsModule* tools = videoToolsModule();
    return tools ? tools->duration(path) : std::nullopt;
}

bool canEncodeVideo() {
    VideoToolsModule* tools = videoToolsModule();
    return tools && tools->hasElement(QStringLiteral("x264enc"));
}

void exportVideoForUpload(const QString& source, std::function<void(const VideoExportResult&)> completion) {
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([source, completion = std::move(completion)] {
            const VideoExportResult result = exportNow(source);
            if (result.file.isEmpty())
                qCWarning(lcCompose) << "video export failed:" << result.error;
            completion(result);
        });
}

} // namespace nuvra::compose
