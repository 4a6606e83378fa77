#pragma once

#include <QImage>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <optional>

namespace nuvra::compose {

// What the video export reads of a file before it decides to send it as it is.
struct VideoFacts {
    int width = 0;
    int height = 0;
    bool h264 = false;
    bool mp4 = false;
    bool hasAudio = false;
};

// What a frame stream tells, each on a thread of GStreamer's.
struct FrameStreamEvents {
    // A frame waits (the streaming thread); said once until takeNewestFrame() takes it.
    std::function<void()> frameWaiting;
    // The pipeline posted an error, with GStreamer's debug text (may be null).
    std::function<void(const QString& message, const char* debug)> failed;
    // The source ended.
    std::function<void()> ended;
};

// A pipeline ending in an appsink that keeps only the newest frame, of QImage::Format_RGB32 at
// square pixels; no GStreamer thread ever waits on the caller's thread. Destroying it sets the
// pipeline to NULL, which ends GStreamer's threads before it returns: no event comes later.
class FrameStream {
public:
    virtual ~FrameStream() = default;
    // Sets the pipeline playing; false when that failed at once (its error is posted first).
    virtual bool play() = 0;
    // Plays a file on from its start, as after it ended; a camera's stream ignores it. Not from a
    // thread of GStreamer's.
    virtual void rewind() = 0;
    // The newest frame, taken; null when none waits or it cannot be read.
    virtual QImage takeNewestFrame() = 0;
};

// The video tools module: GStreamer and the dozen libraries it brings are mapped only when the
// composer first reads, exports or films a video or plays a GIF's preview, not at every start. The module is a plug-in
// (<application folder>/plugins/libNuvraVideoTools.so, or $NUVRA_PLUGIN_DIR/libNuvraVideoTools.so
// when set) that links Qt and GStreamer only and includes nothing of ours but this header. Its
// calls may come from any thread.
class VideoToolsModule {
public:
    virtual ~VideoToolsModule() = default;
    // The facts of the file's first video stream; none, with why, when it has none or cannot be read.
    virtual std::optional<VideoFacts> discover(const QString& path, QString* error) = 0;
    // The file's length in seconds; none when it cannot be read.
    virtual std::optional<double> duration(const QString& path) = 0;
    // The picture at one second (or the first one for a shorter video); null when none can be had.
    // Blocks while it decodes.
    virtual QImage still(const QString& path) = 0;
    // Whether GStreamer has an element of this name installed.
    virtual bool hasElement(const QString& name) = 0;
    // Runs a pipeline description to its end; false, with why, when it cannot be built or fails.
    virtual bool runToEnd(const QString& description, QString* error) = 0;
    // Whether GStreamer's device monitor sees a "Video/Source".
    virtual bool hasVideoSource() = 0;
    // Builds "<source> ! videoconvert ! videoscale ! appsink", not yet playing; none, with why,
    // when the source cannot be built.
    virtual std::unique_ptr<FrameStream> openCameraStream(const QString& source, FrameStreamEvents events,
                                                          QString* error) = 0;
    // Builds a player of the video file without its sound, its frames paced by the pipeline's
    // clock, not yet playing; none, with why, when GStreamer cannot build one.
    virtual std::unique_ptr<FrameStream> openVideoFileStream(const QString& path, FrameStreamEvents events,
                                                             QString* error) = 0;
};

QString defaultVideoToolsModulePath();
// The module, loaded from defaultVideoToolsModulePath() on the first call; nullptr when it is
// missing or broken, which is logged once. Any thread.
VideoToolsModule* videoToolsModule();
// Loads the module at path instead (replacing one loaded before) and logs why when it fails; false
// then, and videoToolsModule() answers nullptr.
bool loadVideoToolsModule(const QString& path);

} // namespace nuvra::compose

Q_DECLARE_INTERFACE(nuvra::compose::VideoToolsModule, "it.orbeck.nuvra.VideoToolsModule/2")
