/*
 * Runs the camera capture on GStreamer pipeline descriptions instead of a real device, then checks
 * which source the environment and the settings select. The fixture loads the video tools module
 * and empties the attachments folder before a test body runs. The frame, photo and failure tests
 * start a capture and turn the event loop with waitFor until a frame or an error shows up. The
 * settings test needs no fixture, but it writes process-wide state that it has to remove at its
 * end.
 */
#include "compose/CameraCapture.h"
#include "compose/VideoTools.h"
#include "model/AttachmentFolder.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "support/EventLoopWaits.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <iostream>

using namespace nuvra;
using namespace nuvra::compose;

namespace {

// The init call may be repeated, so the check works before anything else has started GStreamer. A
// factory that is found comes with a reference, which is dropped here.
bool hasGStreamerElement(const char* name) {
    gst_init(nullptr, nullptr);
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory)
        return false;
    gst_object_unref(factory);
    return true;
}

// A still test pattern of one colour in a small size: R 0x30, G 0x60, B 0xc0, distinct so that a
// channel order mix-up shows.
const QString kSolidSource =
    QStringLiteral("videotestsrc pattern=solid-color foreground-color=0xff3060c0 ! video/x-raw,width=64,height=48");

// Video conversion and JPEG both shift colours a little, hence the margin of 8 a channel: a red of
// 0x30 (48) passes from 40 to 56. Swapped red and blue would give 192 there and fail.
bool nearColour(QRgb pixel, int red, int green, int blue) {
    return std::abs(qRed(pixel) - red) <= 8 && std::abs(qGreen(pixel) - green) <= 8 &&
           std::abs(qBlue(pixel) - blue) <= 8;
}

class CameraCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        if (!hasGStreamerElement("videotestsrc"))
            GTEST_SKIP() << "GStreamer's videotestsrc is missing (package gstreamer1.0-plugins-base)";
        // Loaded anew for each test, because a load that fails, as in the test without the module,
        // leaves none in place for the next one.
        ASSERT_TRUE(loadVideoToolsModule(QStringLiteral(NUVRA_VIDEO_TOOLS_MODULE)));
        QDir(model::attachmentsFolder()).removeRecursively();
    }
};

TEST_F(CameraCaptureTest, TheSourcesFramesArriveOnTheMainThreadInTheirColours) {
    CameraCapture capture(kSolidSource);
    int frames = 0;
    bool offMain = false;
    // A connection without a context object runs the lambda directly in the emitting thread, so
    // the check sees where the signal really comes from. offMain stays true once set, so one stray
    // frame is enough to fail.
    QObject::connect(&capture, &CameraCapture::frameReady, [&](const QImage&) {
        offMain = offMain || !platform::isMainThread();
        ++frames;
    });
    capture.start();
    // An error ends the wait too, so a broken source shows its message on the next line instead of
    // running into the time-out.
    ASSERT_TRUE(waitFor([&] { return frames >= 3 || !capture.errorMessage().isEmpty(); }));
    EXPECT_TRUE(capture.errorMessage().isEmpty()) << capture.errorMessage().toStdString();
    EXPECT_FALSE(offMain);
    const QImage frame = capture.currentFrame();
    ASSERT_EQ(frame.size(), QSize(64, 48));
    EXPECT_TRUE(nearColour(frame.pixel(32, 24), 0x30, 0x60, 0xc0)) << std::hex << frame.pixel(32, 24);

    capture.stop();
    EXPECT_FALSE(capture.isRunning());
    const int stoppedAt = frames;
    waitForQueuedWork(); // nothing must arrive: the hops queued before the stop have run and found the run gone
    EXPECT_EQ(frames, stoppedAt);
}

TEST_F(CameraCaptureTest, APhotoIsADecodableJpegOfTheFrameInANewAttachmentFile) {
    CameraCapture capture(kSolidSource);
    EXPECT_FALSE(capture.takePhoto().has_value()) << "no frame yet";
    capture.start();
    ASSERT_TRUE(waitFor([&] { return !capture.currentFrame().isNull() || !capture.errorMessage().isEmpty(); }));
    // Taken back to back with no event loop turn between them, so file names built from a coarse
    // clock would collide.
    const std::optional<QUrl> first = capture.takePhoto();
    const std::optional<QUrl> second = capture.takePhoto();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second) << "each photo has a file of its own";
    const QFileInfo file(first->toLocalFile());
    EXPECT_EQ(file.absolutePath(), QDir(model::attachmentsFolder()).absolutePath());
    EXPECT_EQ(file.suffix(), QStringLiteral("jpg"));
    // The suffix proves nothing about the contents, so the reader is asked which format it finds,
    // and the picture is then decoded.
    QImageReader reader(file.filePath());
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage decoded = reader.read();
    ASSERT_EQ(decoded.size(), QSize(64, 48));
    EXPECT_TRUE(nearColour(decoded.pixel(32, 24), 0x30, 0x60, 0xc0)) << std::hex << decoded.pixel(32, 24);
}

TEST_F(CameraCaptureTest, ASourceThatCannotDeliverFailsOnceWithAMessageAndStops) {
    struct Case {
        const char* what;
        QString source;
        const char* needs; // an element the case needs, or none
    };
    // The cases break at different stages: no description, one that cannot be built, a device that
    // cannot be opened, an end of stream without a frame, and a running pipeline whose buffers are
    // all dropped.
    const Case cases[] = {
        {"nothing set up", QString(), nullptr},
        {"no such element", QStringLiteral("nuvranosuchcamerasource"), nullptr},
        {"a device that is not there", QStringLiteral("v4l2src device=/dev/nuvra-no-such-camera"), "v4l2src"},
        {"a stream that ends before its first frame", QStringLiteral("videotestsrc num-buffers=0"), nullptr},
        {"a stream that sends nothing", QStringLiteral("videotestsrc is-live=true ! identity drop-probability=1.0"),
         "identity"},
    };
    for (const Case& c : cases) {
        // GTEST_SKIP would leave the whole test, so a missing element passes over its own case
        // only.
        if (c.needs && !hasGStreamerElement(c.needs)) {
            std::cout << "[  SKIPPED ] " << c.what << ": GStreamer's " << c.needs << " is missing\n";
            continue;
        }
        CameraCapture capture(c.source);
        // The silent case raises neither an error nor an end of stream, so only this time limit
        // can end it.
        capture.setStartTimeout(300);
        QStringList failures;
        QObject::connect(&capture, &CameraCapture::failed, [&](const QString& message) { failures.append(message); });
        capture.start();
        ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); })) << c.what;
        settle(100); // nothing more must arrive: a late error of the same run is not told again; it would come
                     // from the pipeline's own threads, with nothing before it to wait for
        EXPECT_EQ(failures.size(), 1) << c.what;
        EXPECT_EQ(failures.value(0), capture.errorMessage()) << c.what;
        EXPECT_TRUE(capture.errorMessage().startsWith(QLatin1String("The camera")) ||
                    capture.errorMessage().startsWith(QLatin1String("No camera")))
            << c.what << ": " << capture.errorMessage().toStdString();
        EXPECT_FALSE(capture.isRunning()) << c.what;
        EXPECT_TRUE(capture.currentFrame().isNull()) << c.what;
    }
}

// An installation without the module: the capture fails once, as a source that cannot start does.
TEST_F(CameraCaptureTest, WithoutTheVideoToolsModuleTheCaptureFailsOnceAndStops) {
    QTemporaryDir dir;
    // The temporary folder is empty, so the load finds no file, and the module loaded by SetUp is
    // no longer used.
    ASSERT_FALSE(loadVideoToolsModule(dir.filePath(QStringLiteral("libNuvraVideoTools.so"))));
    CameraCapture capture(kSolidSource);
    QStringList failures;
    QObject::connect(&capture, &CameraCapture::failed, [&](const QString& message) { failures.append(message); });
    // No event loop runs before the checks, so the failure has to be reported inside start()
    // itself. The second call must not add another message.
    capture.start();
    capture.start();
    EXPECT_FALSE(capture.isRunning());
    EXPECT_EQ(failures, QStringList{QStringLiteral("The camera cannot start.")});
}

TEST(CameraSettings, TheEnvironmentThenTheSettingNameTheSourceElseTheFirstVideoDevice) {
    struct Case {
        const char* what;
        QString environment;
        QString setting;
        QString configured;
    };
    // Surrounding blanks are trimmed, so " videotestsrc " gives "videotestsrc", and an environment
    // of blanks alone counts as unset and lets the setting through.
    const Case cases[] = {
        {"neither", QString(), QString(), QString()},
        {"the setting", QString(), QStringLiteral("v4l2src device=/dev/video2"),
         QStringLiteral("v4l2src device=/dev/video2")},
        {"the environment over the setting", QStringLiteral(" videotestsrc "), QStringLiteral("v4l2src"),
         QStringLiteral("videotestsrc")},
        {"a blank environment", QStringLiteral("  "), QStringLiteral("videotestsrc"), QStringLiteral("videotestsrc")},
    };
    auto& defaults = platform::UserDefaults::standard();
    for (const Case& c : cases) {
        // An empty case sets the variable to an empty value rather than removing it, so that must
        // count as unset too.
        qputenv("NUVRA_CAMERA_SOURCE", c.environment.toUtf8());
        defaults.setValue(QStringLiteral("cameraSource"), c.setting.isEmpty() ? QVariant() : QVariant(c.setting));
        EXPECT_EQ(configuredCameraSource(), c.configured) << c.what;
        EXPECT_EQ(cameraSource(), c.configured.isEmpty() ? QStringLiteral("v4l2src") : c.configured) << c.what;
        // With nothing configured the answer depends on the machine, so it is compared with the
        // device check instead of a fixed value.
        if (!c.configured.isEmpty())
            EXPECT_TRUE(cameraAvailable()) << c.what << ": a configured source is offered";
        else
            EXPECT_EQ(cameraAvailable(), hasVideoCaptureDevice()) << c.what;
    }
    // Both values outlive the test, and the check below needs them gone.
    qunsetenv("NUVRA_CAMERA_SOURCE");
    defaults.remove(QStringLiteral("cameraSource"));
    // Device nodes are listed only with QDir::System. The check goes one way, since a video node
    // need not be a capture device.
    if (QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty()) {
        EXPECT_FALSE(cameraAvailable()) << "no video node, nothing configured: no camera";
    }
}

} // namespace
