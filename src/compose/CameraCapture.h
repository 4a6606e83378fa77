#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

class QTimer;

#include <memory>
#include <optional>

namespace nuvra::compose {

class FrameStream;
struct FrameStreamEvents;
template <class Owner>
struct FrameStreamRun;

// Where the camera's pictures come from: a GStreamer source description ("v4l2src
// device=/dev/video2", "videotestsrc pattern=ball"). NUVRA_CAMERA_SOURCE when set, else the
// setting "cameraSource"; empty when neither names one.
QString configuredCameraSource();
// The source a capture opens: the configured one, else "v4l2src" (the first video device).
QString cameraSource();
// Whether this machine has a video capture device: a /dev/video* node that GStreamer's device
// monitor confirms as a "Video/Source".
bool hasVideoCaptureDevice();
// Whether the camera can be offered: a configured source, or a video capture device.
bool cameraAvailable();

// A live camera: the source's frames for a viewfinder, and the current one taken as a photo.
//
// start() plays "<source> ! videoconvert ! appsink" through the video tools module (VideoTools.h);
// GStreamer hands each frame over on its own thread and the capture converts the newest to a QImage
// on the main thread (frames that arrive faster than the main thread takes them are dropped). A
// source that cannot be built, fails to play, ends before its first frame or sends none within the
// start timeout fails once, with a message for the user; the capture has stopped by then. stop()
// (and the destructor) set the pipeline to NULL, which ends GStreamer's threads before it returns:
// nothing of a stopped capture runs later. Main thread only.
class CameraCapture : public QObject {
    Q_OBJECT
public:
    static constexpr int kStartTimeoutMs = 10000;

    explicit CameraCapture(QString source = cameraSource(), QObject* parent = nullptr);
    ~CameraCapture() override;

    const QString& source() const { return source_; }
    // How long start() waits for the first frame (kStartTimeoutMs unless set); before start().
    void setStartTimeout(int ms);
    void start();
    void stop();
    bool isRunning() const { return stream_ != nullptr; }
    // The newest frame shown; null until the first arrives.
    const QImage& currentFrame() const { return frame_; }
    // The first failure's message; empty while none happened.
    const QString& errorMessage() const { return error_; }

    // Writes the current frame as a JPEG into a new file of the attachments folder; none before
    // the first frame or when the file cannot be written.
    std::optional<QUrl> takePhoto() const;

signals:
    void frameReady(const QImage& frame);
    void failed(const QString& message);

private:
    using Run = FrameStreamRun<CameraCapture>;
    static FrameStreamEvents streamEvents(const std::weak_ptr<Run>& run);
    void takeNewestFrame();
    void fail(const QString& message);

    QString source_;
    std::shared_ptr<Run> shared_; // this run's hand-over; none while stopped
    std::unique_ptr<FrameStream> stream_;
    QImage frame_;
    QString error_;
    QTimer* startTimeout_;
};

} // namespace nuvra::compose
