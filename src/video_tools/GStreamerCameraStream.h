#pragma once

#include "compose/VideoTools.h"

#include <QMutex>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

namespace nuvra::video_tools {

// "<source> ! videoconvert ! videoscale ! appsink": the streaming thread keeps the newest sample
// and says once that one waits; the caller converts it when it takes it.
class GStreamerCameraStream : public compose::CameraStream {
public:
    // Takes the pipeline, whose appsink is named sinkName.
    GStreamerCameraStream(GstElement* pipeline, const char* sinkName, compose::CameraStreamEvents events);
    ~GStreamerCameraStream() override;

    bool play() override;
    QImage takeNewestFrame() override;

private:
    static GstFlowReturn handOverSample(GstAppSink* sink, gpointer data);
    static GstBusSyncReply watchBus(GstBus* bus, GstMessage* message, gpointer data);

    GstElement* pipeline_;
    compose::CameraStreamEvents events_;
    QMutex mutex_;
    GstSample* newest_ = nullptr; // guarded by mutex_
    bool told_ = false;           // guarded by mutex_: frameWaiting was said since the last take
};

} // namespace nuvra::video_tools
