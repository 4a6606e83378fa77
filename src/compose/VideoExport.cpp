#include "compose/VideoExport.h"

#include "compose/AttachmentFiles.h"
#include "platform/DispatchQueue.h"
#include "platform/LogCategories.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

namespace nuvra::compose {

namespace {

bool hasElement(const char* name) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory)
        return false;
    gst_object_unref(factory);
    return true;
}

void initGStreamer() {
    static const bool initialized = [] {
        gst_init(nullptr, nullptr);
        return true;
    }();
    (void)initialized;
}

struct VideoFacts {
    int width = 0;
    int height = 0;
    bool h264 = false;
    bool mp4 = false;
    bool hasAudio = false;
};

std::optional<VideoFacts> discover(const QString& path, QString* error) {
    GError* gerror = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(30 * GST_SECOND, &gerror);
    if (!discoverer) {
        *error = gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("no discoverer");
        g_clear_error(&gerror);
        return std::nullopt;
    }
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &gerror);
    std::optional<VideoFacts> facts;
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        VideoFacts found;
        GList* videos = gst_discoverer_info_get_video_streams(info);
        if (videos) {
            auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
            found.width = int(gst_discoverer_video_info_get_width(video));
            found.height = int(gst_discoverer_video_info_get_height(video));
            if (GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(video))) {
                found.h264 = gst_structure_has_name(gst_caps_get_structure(caps, 0), "video/x-h264");
                gst_caps_unref(caps);
            }
            GList* audios = gst_discoverer_info_get_audio_streams(info);
            found.hasAudio = audios != nullptr;
            gst_discoverer_stream_info_list_free(audios);
            if (GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info)) {
                if (GstCaps* caps = gst_discoverer_stream_info_get_caps(top)) {
                    const GstStructure* s = gst_caps_get_structure(caps, 0);
                    found.mp4 = gst_structure_has_name(s, "video/quicktime");
                    gst_caps_unref(caps);
                }
                gst_discoverer_stream_info_unref(top);
            }
            facts = found;
        } else {
            *error = QStringLiteral("no video stream");
        }
        gst_discoverer_stream_info_list_free(videos);
    } else {
        *error = gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("cannot read the video");
    }
    g_clear_error(&gerror);
    if (info)
        g_object_unref(info);
    g_object_unref(discoverer);
    return facts;
}

// Within 1280 x 720 in the same proportions, even sides (the encoder needs them).
QSize fittedSize(int width, int height) {
    double scale =
        std::min({1.0, double(kMaxVideoWidth) / std::max(1, width), double(kMaxVideoHeight) / std::max(1, height)});
    const int w = std::max(2, int(width * scale) & ~1);
    const int h = std::max(2, int(height * scale) & ~1);
    return {w, h};
}

// Quotes a path for the pipeline description.
QString quoted(const QString& path) {
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool runPipeline(const QString& description, QString* error) {
    GError* gerror = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &gerror);
    if (!pipeline || gerror) {
        *error = gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("cannot build the pipeline");
        g_clear_error(&gerror);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
    bool ok = false;
    if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        ok = true;
    } else if (message) {
        GError* failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        *error = failure ? QString::fromUtf8(failure->message) : QStringLiteral("the export failed");
        g_clear_error(&failure);
    }
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

VideoExportResult exportNow(const QString& source) {
    initGStreamer();
    VideoExportResult result;
    if (!QFileInfo(source).isFile()) {
        result.error = QStringLiteral("no such file");
        return result;
    }
    const std::optional<VideoFacts> facts = discover(source, &result.error);
    if (!facts)
        return result;
    if (facts->mp4 && facts->h264 && facts->width <= kMaxVideoWidth && facts->height <= kMaxVideoHeight &&
        QFileInfo(source).size() <= kMaxVideoBytes) {
        result.file = source;
        return result;
    }
    if (!canEncodeVideo()) {
        result.error = QStringLiteral("no H.264 encoder is installed (GStreamer's x264enc)");
        return result;
    }
    const QSize size = fittedSize(facts->width, facts->height);
    const QString output = newAttachmentPath(QStringLiteral("mp4"));
    QString description =
        QStringLiteral("filesrc location=%1 ! decodebin name=d d. ! queue ! videoconvert ! videoscale ! "
                       "video/x-raw,width=%2,height=%3 ! x264enc speed-preset=veryfast ! "
                       "mp4mux name=m faststart=true ! filesink location=%4")
            .arg(quoted(source))
            .arg(size.width())
            .arg(size.height())
            .arg(quoted(output));
    if (facts->hasAudio && hasElement("avenc_aac"))
        description += QStringLiteral(" d. ! queue ! audioconvert ! audioresample ! avenc_aac ! m.");
    if (!runPipeline(description, &result.error)) {
        QFile::remove(output);
        return result;
    }
    result.file = output;
    result.temporary = true;
    return result;
}

} // namespace

std::optional<QUrl> makeVideoPreview(const QString& path) {
    initGStreamer();
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        return std::nullopt;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
    GstElement* audioSink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(playbin, "uri", uri.constData(), "video-sink", videoSink, "audio-sink", audioSink, nullptr);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    std::optional<QUrl> result;
    if (gst_element_get_state(playbin, nullptr, nullptr, 20 * GST_SECOND) != GST_STATE_CHANGE_FAILURE) {
        gint64 duration = 0;
        if (gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration) && duration > GST_SECOND) {
            gst_element_seek_simple(playbin, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), GST_SECOND);
            gst_element_get_state(playbin, nullptr, nullptr, 20 * GST_SECOND);
        }
        GstCaps* caps = gst_caps_new_simple("image/png", nullptr, nullptr);
        GstSample* sample = nullptr;
        g_signal_emit_by_name(playbin, "convert-sample", caps, &sample);
        gst_caps_unref(caps);
        if (sample) {
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                QImage image = QImage::fromData(map.data, int(map.size), "PNG");
                gst_buffer_unmap(buffer, &map);
                if (!image.isNull()) {
                    image = image.scaled(400, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    const QString file = newAttachmentPath(QStringLiteral("jpg"));
                    if (image.save(file, "JPEG", 100))
                        result = QUrl::fromLocalFile(file);
                }
            }
            gst_sample_unref(sample);
        }
    }
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return result;
}

std::optional<double> videoDuration(const QString& path) {
    initGStreamer();
    GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, nullptr);
    if (!discoverer)
        return std::nullopt;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), nullptr);
    std::optional<double> seconds;
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK)
        seconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
    if (info)
        g_object_unref(info);
    g_object_unref(discoverer);
    return seconds;
}

bool canEncodeVideo() {
    initGStreamer();
    return hasElement("x264enc");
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
