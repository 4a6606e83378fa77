/*
 * Carries video frames from a GStreamer pipeline to the caller, with one pending sample at a time.
 * handOverSample replaces newest_ on the streaming thread, takeNewestFrame empties it on the
 * caller's, and mutex_ guards that exchange together with told_. Errors and the end of the stream
 * come by a separate way, through watchBus.
 */
#include "video_tools/GStreamerFrameStream.h"

namespace nuvra::video_tools {

GStreamerFrameStream::GStreamerFrameStream(GstElement* pipeline, GstElement* sink, compose::FrameStreamEvents events)
    : pipeline_(pipeline), events_(std::move(events)) {
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = handOverSample;
    // The sink copies the struct, so a local one will do. It gets this object as a bare pointer,
    // which must stay valid until the pipeline is stopped.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_object_unref(sink);
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, watchBus, this, nullptr);
    gst_object_unref(bus);
}

GStreamerFrameStream::~GStreamerFrameStream() {
    // This comes first because going to NULL stops the streaming threads: no sample arrives after
    // it, and newest_ can be released below without the lock.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
    if (newest_)
        gst_sample_unref(newest_);
}

bool GStreamerFrameStream::play() {
    // A start that is still under way counts as success; an error posted later is told through
    // events_.failed.
    return gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void GStreamerFrameStream::rewind() {
    // The flush discards what is queued and lifts an end-of-stream state, so frames flow again
    // after the end.
    gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
}

QImage GStreamerFrameStream::takeNewestFrame() {
    GstSample* sample = nullptr;
    {
        // Only the pointer changes hands under the lock; the slow copy comes after it, so the
        // streaming thread is not kept waiting.
        QMutexLocker lock(&mutex_);
        sample = newest_;
        newest_ = nullptr;
        told_ = false;
    }
    if (!sample)
        return {};
    QImage image;
    const GstStructure* structure = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    int width = 0;
    int height = 0;
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (width > 0 && height > 0 && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const qsizetype stride = qsizetype(width) * 4; // the default stride of a 4-byte format
        // A 640 by 480 frame needs 2560 * 480 = 1,228,800 bytes; with fewer, the image stays null.
        // The copy is needed because the QImage only wraps the mapped memory, which is unmapped
        // next.
        if (map.size >= gsize(stride) * gsize(height))
            image = QImage(map.data, width, height, stride, QImage::Format_RGB32).copy();
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return image;
}

// Streaming thread: keeps the newest sample and says so once until it is taken.
GstFlowReturn GStreamerFrameStream::handOverSample(GstAppSink* sink, gpointer data) {
    auto* stream = static_cast<GStreamerFrameStream*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    bool tell = false;
    {
        QMutexLocker lock(&stream->mutex_);
        if (stream->newest_)
            gst_sample_unref(stream->newest_);
        stream->newest_ = sample;
        // With three samples before a take, frameWaiting is called for the first alone, and the
        // take gets the third.
        tell = !stream->told_;
        stream->told_ = true;
    }
    // Called after the lock is released: a handler that took the frame at once would otherwise
    // deadlock on mutex_.
    if (tell && stream->events_.frameWaiting)
        stream->events_.frameWaiting();
    return GST_FLOW_OK;
}

// The thread that posts: an error or the end of the stream is told; nothing stays on the bus,
// which no one pops.
GstBusSyncReply GStreamerFrameStream::watchBus(GstBus*, GstMessage* message, gpointer data) {
    auto* stream = static_cast<GStreamerFrameStream*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const QString text = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        if (stream->events_.failed)
            stream->events_.failed(text, debug);
        g_free(debug);
        break;
    }
    case GST_MESSAGE_EOS:
        if (stream->events_.ended)
            stream->events_.ended();
        break;
    default: break;
    }
    return GST_BUS_DROP;
}

} // namespace nuvra::video_tools
