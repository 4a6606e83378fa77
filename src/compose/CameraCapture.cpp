#include "compose/CameraCapture.h"

#include "compose/AttachmentFiles.h"
#include "compose/FrameStreamRun.h"
#include "compose/VideoTools.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "settings/Default.h"

#include <QDir>
#include <QTimer>

namespace nuvra::compose {

QString configuredCameraSource() {
    const QString fromEnvironment = qEnvironmentVariable("NUVRA_CAMERA_SOURCE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return settings::Default::kCameraSource.get().trimmed();
}

QString cameraSource() {
    const QString configured = configuredCameraSource();
    return configured.isEmpty() ? QStringLiteral("v4l2src") : configured;
}

bool hasVideoCaptureDevice() {
    // Most machines have no video node at all: answered without GStreamer.
    if (QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        return false;
    VideoToolsModule* tools = videoToolsModule();
    return tools && tools->hasVideoSource();
}

bool cameraAvailable() {
    return !configuredCameraSource().isEmpty() || hasVideoCaptureDevice();
}

CameraCapture::CameraCapture(QString source, QObject* parent)
    : QObject(parent), source_(std::move(source)), startTimeout_(new QTimer(this)) {
    startTimeout_->setSingleShot(true);
    startTimeout_->setInterval(kStartTimeoutMs);
    connect(startTimeout_, &QTimer::timeout, this, [this] { fail(tr("The camera sends no picture.")); });
}

CameraCapture::~CameraCapture() {
    stop();
}

void CameraCapture::setStartTimeout(int ms) {
    startTimeout_->setInterval(ms);
}

// GStreamer's threads: a waiting frame and an error or the end of the stream go to the main thread.
FrameStreamEvents CameraCapture::streamEvents(const std::weak_ptr<Run>& run) {
    FrameStreamEvents events;
    events.frameWaiting = [run] { Run::onMain(run, [](CameraCapture& capture) { capture.takeNewestFrame(); }); };
    events.failed = [run](const QString& text, const char* debug) {
        qCWarning(lcCompose) << "camera:" << text << (debug ? debug : "");
        Run::onMain(run, [text](CameraCapture& capture) {
            capture.fail(text.isEmpty() ? tr("The camera cannot start.") : tr("The camera cannot start: %1").arg(text));
        });
    };
    events.ended = [run] {
        Run::onMain(run, [](CameraCapture& capture) { capture.fail(tr("The camera stopped sending pictures.")); });
    };
    return events;
}

void CameraCapture::start() {
    platform::assertMainThread("CameraCapture::start");
    if (stream_ || !error_.isEmpty())
        return;
    if (source_.trimmed().isEmpty()) {
        fail(tr("No camera is set up."));
        return;
    }
    VideoToolsModule* tools = videoToolsModule();
    if (!tools) {
        fail(tr("The camera cannot start."));
        return;
    }
    auto frames = std::make_shared<Run>();
    QString text;
    std::unique_ptr<FrameStream> stream = tools->openCameraStream(source_, streamEvents(frames), &text);
    if (!stream) {
        qCWarning(lcCompose) << "camera:" << source_ << text;
        fail(text.isEmpty() ? tr("The camera cannot start.") : tr("The camera cannot start: %1").arg(text));
        return;
    }
    shared_ = std::move(frames);
    shared_->owner = this;
    stream_ = std::move(stream);
    startTimeout_->start();
    if (!stream_->play()) {
        // The source's own error, posted while the state changed, is queued ahead of this one.
        Run::onMain(shared_, [](CameraCapture& capture) { capture.fail(tr("The camera cannot start.")); });
    }
}

void CameraCapture::stop() {
    startTimeout_->stop();
    if (shared_)
        shared_->owner = nullptr;
    stream_.reset();
    shared_.reset();
}

void CameraCapture::takeNewestFrame() {
    if (!stream_)
        return;
    QImage image = stream_->takeNewestFrame();
    if (image.isNull())
        return;
    frame_ = image;
    startTimeout_->stop();
    emit frameReady(frame_);
}

void CameraCapture::fail(const QString& message) {
    if (!error_.isEmpty())
        return;
    error_ = message;
    stop();
    emit failed(message);
}

std::optional<QUrl> CameraCapture::takePhoto() const {
    if (frame_.isNull())
        return std::nullopt;
    return writeImageFile(frame_, AttachmentType::image);
}

} // namespace nuvra::compose
