#include "compose/CameraCapture.h"

#include "compose/AttachmentFiles.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QMutex>
#include <QTimer>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

namespace nuvra::compose {

// Where GStreamer's streaming thread leaves the newest frame for the main thread. One a run of
// the pipeline; the capture drops it when the run stops, so a hop still queued finds it gone.
struct CameraFrames {
    QMutex mutex;
    GstSample* newest = nullptr;    // guarded by mutex
    bool queued = false;            // guarded by mutex: a hop to the main thread is on its way
    CameraCapture* owner = nullptr; // main thread only

    ~CameraFrames() {
        if (newest)
            gst_sample_unref(newest);
    }
    GstSample* take() {
        QMutexLocker lock(&mutex);
        GstSample* sample = newest;
        newest = nullptr;
        queued = false;
        return sample;
    }
    static void deliverFrame(const std::weak_ptr<CameraFrames>& weak) {
        if (const auto frames = weak.lock(); frames && frames->owner)
            frames->owner->takeNewestFrame();
    }
    static void deliverFailure(const std::weak_ptr<CameraFrames>& weak, const QString& message) {
        if (const auto frames = weak.lock(); frames && frames->owner)
            frames->owner->fail(message);
    }
};

namespace {

const QString cameraSourceKey = QStringLiteral("cameraSource");

void initCameraGStreamer() {
    static const bool initialized = [] {
        gst_init(nullptr, nullptr);
        return true;
    }();
    (void)initialized;
}

// Native-endian 32-bit RGB with the padding byte, which QImage::Format_RGB32 reads as it is.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* cameraPixelFormat = "BGRx";
#else
constexpr const char* cameraPixelFormat = "xRGB";
#endif

using FramesHandle = std::shared_ptr<CameraFrames>;

void releaseFramesHandle(gpointer data) {
    delete static_cast<FramesHandle*>(data);
}

// Streaming thread: keeps the newest sample and queues one hop to the main thread at a time.
GstFlowReturn handOverCameraSample(GstAppSink* sink, gpointer data) {
    const FramesHandle& frames = *static_cast<FramesHandle*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    bool queue = false;
    {
        QMutexLocker lock(&frames->mutex);
        if (frames->newest)
            gst_sample_unref(frames->newest);
        frames->newest = sample;
        queue = !frames->queued;
        frames->queued = true;
    }
    if (queue) {
        std::weak_ptr<CameraFrames> weak = frames;
        platform::runOnMain([weak] { CameraFrames::deliverFrame(weak); });
    }
    return GST_FLOW_OK;
}

// The thread that posts: an error or the end of the stream goes to the main thread; nothing
// stays on the bus, which no one pops.
GstBusSyncReply watchCameraBus(GstBus*, GstMessage* message, gpointer data) {
    const FramesHandle& frames = *static_cast<FramesHandle*>(data);
    std::weak_ptr<CameraFrames> weak = frames;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const QString text = error ? QString::fromUtf8(error->message) : QString();
        qCWarning(lcCompose) << "camera:" << text << (debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        platform::runOnMain([weak, text] {
            CameraFrames::deliverFailure(weak, text.isEmpty()
                                                   ? CameraCapture::tr("The camera cannot start.")
                                                   : CameraCapture::tr("The camera cannot start: %1").arg(text));
        });
        break;
    }
    case GST_MESSAGE_EOS:
        platform::runOnMain(
            [weak] { CameraFrames::deliverFailure(weak, CameraCapture::tr("The camera stopped sending pictures.")); });
        break;
    default: break;
    }
    return GST_BUS_DROP;
}

} // namespace

QString configuredCameraSource() {
    const QString fromEnvironment = qEnvironmentVariable("NUVRA_CAMERA_SOURCE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return platform::UserDefaults::standard().stringValue(cameraSourceKey).value_or(QString()).trimmed();
}

QString cameraSource() {
    const QString configured = configuredCameraSource();
    return configured.isEmpty() ? QStringLiteral("v4l2src") : configured;
}

bool hasVideoCaptureDevice() {
    // Most machines have no video node at all: answered without GStreamer.
    if (QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        return false;
    initCameraGStreamer();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    const bool found = devices != nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found;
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

void CameraCapture::start() {
    platform::assertMainThread("CameraCapture::start");
    if (pipeline_ || !error_.isEmpty())
        return;
    if (source_.trimmed().isEmpty()) {
        fail(tr("No camera is set up."));
        return;
    }
    initCameraGStreamer();
    const QString description = source_ + QStringLiteral(" ! videoconvert ! videoscale ! "
                                                         "video/x-raw,format=%1,pixel-aspect-ratio=1/1 ! "
                                                         "appsink name=nuvraviewfinder max-buffers=1 drop=true")
                                              .arg(QLatin1String(cameraPixelFormat));
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline || error) {
        const QString text = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        if (pipeline)
            gst_object_unref(pipeline);
        qCWarning(lcCompose) << "camera:" << source_ << text;
        fail(text.isEmpty() ? tr("The camera cannot start.") : tr("The camera cannot start: %1").arg(text));
        return;
    }
    shared_ = std::make_shared<CameraFrames>();
    shared_->owner = this;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "nuvraviewfinder");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = handOverCameraSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new FramesHandle(shared_), releaseFramesHandle);
    gst_object_unref(sink);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, watchCameraBus, new FramesHandle(shared_), releaseFramesHandle);
    gst_object_unref(bus);
    pipeline_ = pipeline;
    startTimeout_->start();
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The source's own error, posted while the state changed, is queued ahead of this one.
        std::weak_ptr<CameraFrames> weak = shared_;
        platform::runOnMain([weak] { CameraFrames::deliverFailure(weak, tr("The camera cannot start.")); });
    }
}

void CameraCapture::stop() {
    startTimeout_->stop();
    if (shared_)
        shared_->owner = nullptr;
    if (pipeline_) {
        auto* pipeline = static_cast<GstElement*>(pipeline_);
        pipeline_ = nullptr;
        gst_element_set_state(pipeline, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
    }
    shared_.reset();
}

void CameraCapture::takeNewestFrame() {
    if (!shared_)
        return;
    GstSample* sample = shared_->take();
    if (!sample)
        return;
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
        if (map.size >= gsize(stride) * gsize(height))
            image = QImage(map.data, width, height, stride, QImage::Format_RGB32).copy();
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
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
