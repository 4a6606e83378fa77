#pragma once

#include "compose/VideoTools.h"

#include <QMutex>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

namespace nuvra::video_tools {

// A pipeline ending in an appsink: the streaming thread keeps the newest sample and says once that
// one waits; the caller converts it when it takes it. What runs on GStreamer's threads takes no lock
// but mutex_, which no call into GStreamer is made under, and only calls the events: the caller's
// thread can set the pipeline's state or seek at any moment without waiting on something that
// waits on it.
class GStreamerFrameStream : public compose::FrameStream {
public:
    // Takes the pipeline and a reference to its appsink (which may still be outside the pipeline,
    // as a playbin's video sink is until it plays).
    GStreamerFrameStream(GstElement* pipeline, GstElement* sink, compose::FrameStreamEvents events);
    ~GStreamerFrameStream() override;

    bool play() override;
    void rewind() override;
    QImage takeNewestFrame() override;

private:
    static GstFlowReturn handOverSample(GstAppSink* sink, gpointer data);
    static GstBusSyncReply watchBus(GstBus* bus, GstMessage* message, gpointer data);

    GstElement* pipeline_;
    compose::FrameStreamEvents events_;
    QMutex mutex_;
    GstSample* newest_ = nullptr; // guarded by mutex_
    bool told_ = false;           // guarded by mutex_: frameWaiting was said since the last take
};

} // namespace nuvra::video_tools
