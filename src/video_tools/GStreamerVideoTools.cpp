/*
 * Does the local video work through GStreamer: reads a file's facts, takes a still, runs a
 * pipeline to its end and opens frame streams. Each public method makes sure the library is
 * initialised, then builds and releases its own objects, so calls share no other state. Reading,
 * stills and runToEnd block the calling thread; the two open methods return a stream that starts
 * only with its play(). Where a method takes `error`, a failure writes to it unchecked, so it must
 * not be null.
 */
#include "video_tools/GStreamerVideoTools.h"

#include "video_tools/GStreamerFrameStream.h"

#include <QUrl>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

namespace nuvra::video_tools {

namespace {

void initGStreamer() {
    // A function-local static is initialised once even when several threads arrive together, so
    // gst_init runs a single time.
    static const bool kInitialized = [] {
        gst_init(nullptr, nullptr);
        return true;
    }();
    (void)kInitialized;
}

// The appsink the camera's and the video files' pipelines end in.
constexpr const char* kFrameSinkName = "nuvraviewfinder";

// Native-endian 32-bit RGB with the padding byte, which QImage::Format_RGB32 reads as it is.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kFramePixelFormat = "BGRx";
#else
// Big-endian memory puts the padding byte first: the pixel 0xFF102030 is stored as FF 10 20 30,
// where little-endian memory has 30 20 10 FF.
constexpr const char* kFramePixelFormat = "xRGB";
#endif

// The pipeline a description builds, or null with GStreamer's reason (else `fallback`) in `error`.
GstElement* parsePipeline(const QString& description, const QString& fallback, QString* error) {
    GError* gerror = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &gerror);
    // gst_parse_launch can return a pipeline and an error together; such a partly built pipeline
    // is released below and counts as a failure.
    if (pipeline && !gerror)
        return pipeline;
    *error = gerror ? QString::fromUtf8(gerror->message) : fallback;
    g_clear_error(&gerror);
    if (pipeline)
        gst_object_unref(pipeline);
    return nullptr;
}

} // namespace

std::optional<compose::VideoFacts> GStreamerVideoTools::discover(const QString& path, QString* error) {
    initGStreamer();
    GError* gerror = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(30 * GST_SECOND, &gerror);
    if (!discoverer) {
        *error = gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("no discoverer");
        g_clear_error(&gerror);
        return std::nullopt;
    }
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &gerror);
    std::optional<compose::VideoFacts> facts;
    // Running out of the 30 seconds also gives a result other than OK and ends in the error
    // branch.
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        compose::VideoFacts found;
        GList* videos = gst_discoverer_info_get_video_streams(info);
        if (videos) {
            // Only the first video stream is described. The pointer belongs to the list, so the
            // list is freed after its last use.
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
            // The top of the stream tree is the container when there is one, so its caps tell the
            // file format, where the video's own caps tell the codec.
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

std::optional<double> GStreamerVideoTools::duration(const QString& path) {
    initGStreamer();
    GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, nullptr);
    if (!discoverer)
        return std::nullopt;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), nullptr);
    std::optional<double> seconds;
    // Nanoseconds, made a double before the division to keep the fraction: 2,500,000,000 gives
    // 2.5.
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK)
        seconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
    if (info)
        g_object_unref(info);
    g_object_unref(discoverer);
    return seconds;
}

QImage GStreamerVideoTools::still(const QString& path) {
    initGStreamer();
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        return {};
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    // Fake sinks discard what they get, so no window opens and no sound is heard while playbin
    // decodes.
    GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
    GstElement* audioSink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(playbin, "uri", uri.constData(), "video-sink", videoSink, "audio-sink", audioSink, nullptr);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    QImage image;
    // Pausing is asynchronous, so this waits up to 20 seconds for the first frame to reach the
    // sink. A timeout is not a FAILURE and goes on; the image stays null if no sample comes.
    if (gst_element_get_state(playbin, nullptr, nullptr, 20 * GST_SECOND) != GST_STATE_CHANGE_FAILURE) {
        gint64 duration = 0;
        // A 5 second video is moved to a key frame near 1 second; one of 0.8 seconds, or of
        // unknown length, stays at its start.
        if (gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration) && duration > GST_SECOND) {
            gst_element_seek_simple(playbin, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), GST_SECOND);
            // The seek is asynchronous too; without this wait the sample could be asked for before
            // the frame at the new position is there.
            gst_element_get_state(playbin, nullptr, nullptr, 20 * GST_SECOND);
        }
        GstCaps* caps = gst_caps_new_simple("image/png", nullptr, nullptr);
        GstSample* sample = nullptr;
        // playbin converts its current frame to PNG and hands over a sample to be released here,
        // or null when it has none.
        g_signal_emit_by_name(playbin, "convert-sample", caps, &sample);
        gst_caps_unref(caps);
        if (sample) {
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                image = QImage::fromData(map.data, int(map.size), "PNG");
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
        }
    }
    // An element must be in the NULL state before its last reference goes.
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return image;
}

bool GStreamerVideoTools::hasElement(const QString& name) {
    initGStreamer();
    GstElementFactory* factory = gst_element_factory_find(name.toUtf8().constData());
    if (!factory)
        return false;
    gst_object_unref(factory);
    return true;
}

bool GStreamerVideoTools::runToEnd(const QString& description, QString* error) {
    initGStreamer();
    GstElement* pipeline = parsePipeline(description, QStringLiteral("cannot build the pipeline"), error);
    if (!pipeline)
        return false;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits with no time limit, so a source that never ends keeps the caller here until an error
    // comes. The end is posted only once every sink has reached it.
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

bool GStreamerVideoTools::hasVideoSource() {
    initGStreamer();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    // The monitor is not started, so this probes the devices once. No device gives an empty list,
    // which is a null pointer.
    GList* devices = gst_device_monitor_get_devices(monitor);
    const bool found = devices != nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found;
}

std::unique_ptr<compose::FrameStream>
GStreamerVideoTools::openCameraStream(const QString& source, compose::FrameStreamEvents events, QString* error) {
    initGStreamer();
    // One buffer with drop=true leaves the newest frame for a slow caller instead of a queue of
    // old ones. Square pixels let width and height be used as they are. arg works on the literal
    // alone, so a percent sign in `source` is left untouched.
    const QString description = source + QStringLiteral(" ! videoconvert ! videoscale ! "
                                                        "video/x-raw,format=%1,pixel-aspect-ratio=1/1 ! "
                                                        "appsink name=%2 max-buffers=1 drop=true")
                                             .arg(QLatin1String(kFramePixelFormat), QLatin1String(kFrameSinkName));
    GstElement* pipeline = parsePipeline(description, QString(), error);
    if (!pipeline)
        return nullptr;
    // A new reference, which the stream's constructor releases.
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), kFrameSinkName);
    return std::make_unique<GStreamerFrameStream>(pipeline, sink, std::move(events));
}

std::unique_ptr<compose::FrameStream>
GStreamerVideoTools::openVideoFileStream(const QString& path, compose::FrameStreamEvents events, QString* error) {
    initGStreamer();
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) {
        *error = QStringLiteral("GStreamer's playbin is not installed");
        return nullptr;
    }
    gst_object_ref_sink(playbin); // the stream holds the pipeline's one reference, as a parsed one's
    GError* gerror = nullptr;
    // TRUE gives the bin a ghost pad, by which playbin links to it as to a single sink. sync=true
    // holds each frame until its time, so the file plays at its own speed.
    GstElement* videoSink = gst_parse_bin_from_description(
        QStringLiteral("videoconvert ! videoscale ! video/x-raw,format=%1,pixel-aspect-ratio=1/1 ! "
                       "appsink name=%2 sync=true max-buffers=1 drop=true")
            .arg(QLatin1String(kFramePixelFormat), QLatin1String(kFrameSinkName))
            .toUtf8()
            .constData(),
        TRUE, &gerror);
    if (!videoSink || gerror) {
        *error = gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("cannot build the video sink");
        g_clear_error(&gerror);
        // The bin still has a floating reference; sinking it first makes it an ordinary one for
        // the unref to release.
        if (videoSink)
            gst_object_unref(gst_object_ref_sink(videoSink));
        gst_object_unref(playbin);
        return nullptr;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(videoSink), kFrameSinkName);
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    // The video alone: no sound is decoded, nor any subtitle.
    constexpr guint videoOnly = 1U << 0;
    // playbin takes over the bin's floating reference here, so from this point the bin is freed
    // along with it.
    g_object_set(playbin, "uri", uri.constData(), "video-sink", videoSink, "flags", videoOnly, nullptr);
    return std::make_unique<GStreamerFrameStream>(playbin, sink, std::move(events));
}

} // namespace nuvra::video_tools
