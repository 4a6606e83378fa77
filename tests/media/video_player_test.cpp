#include "MediaFixtures.h"
#include "kit/ActivityIndicator.h"
#include "kit/Motion.h"
#include "media/VideoControlsView.h"
#include "media/VideoDownloaderViewController.h"
#include "media/VideoView.h"
#include "media/VideoViewController.h"
#include "platform/ManualScheduler.h"
#include "kit/FileDownload.h"
#include "status/VideoFetch.h"
#include "status/VideoPeekController.h"
#include "status/VideoPlayer.h"
#include "support/EventLoopWaits.h"
#include "support/MisbehavingMediaHost.h"
#include "support/QStringPrinter.h"
#include "support/ServiceSuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace nuvra;
using media::VideoViewController;

namespace {

class VideoPlayerTest : public ServiceSuite {
protected:
    static void SetUpTestSuite() {
        ServiceSuite::SetUpTestSuite();
        qputenv("NUVRA_PLUGIN_DIR", QFileInfo(QStringLiteral(NUVRA_VIDEO_MODULE)).path().toUtf8());
        kit::setReducedMotionOverride(true);
    }
    QUrl sample() const { return service->baseUrl().resolved(QUrl(QStringLiteral("media/sample-320x180.mp4"))); }
};

// Is the picture in the middle of the view no longer black?
bool showsPicture(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
    return qRed(middle) + qGreen(middle) + qBlue(middle) > 90;
}

TEST_F(VideoPlayerTest, PlaysTheServicesSampleInALoopAndHidesItsControlsAfterThreeSeconds) {
    platform::ManualScheduler clock;
    platform::ScopedScheduler scoped(clock);
    VideoViewController player(mediatest::video(sample()));
    EXPECT_EQ(player.sourceUrl(), sample()) << "the MPEG-4 rendition, not the stream of a higher bitrate";
    player.resize(640, 400);
    player.show();
    ASSERT_TRUE(status::videoModule());
    EXPECT_TRUE(player.videoView()->indicator()->isAnimating()) << "a spinner while the video loads";
    ASSERT_TRUE(waitFor([&] { return player.videoView()->isReady() || player.videoView()->hasFailed(); }, 20000));
    ASSERT_FALSE(player.videoView()->hasFailed()) << player.videoView()->errorLabel()->text().toStdString();
    EXPECT_FALSE(player.videoView()->indicator()->isAnimating());
    EXPECT_EQ(player.controlView()->totalTime()->text(), QStringLiteral("00:03"));
    EXPECT_EQ(player.controlView()->slider()->maximum(), 3000);
    EXPECT_TRUE(waitFor([&] { return showsPicture(*player.videoView()); }, 10000)) << "the video's frames show";
    EXPECT_EQ(player.controlView()->play()->property("symbol").toString(), QStringLiteral("pause.fill"));

    // Controls: up until three seconds after the video is ready, by the injectable clock.
    EXPECT_TRUE(player.controlsShown());
    EXPECT_TRUE(player.hideScheduled());
    clock.advance(std::chrono::milliseconds(2900));
    EXPECT_TRUE(player.controlsShown());
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(waitFor([&] { return !player.controlsShown(); }));
    // A click on the video shows them, and they hide again three seconds later.
    QTest::mouseClick(player.videoView(), Qt::LeftButton, {}, QPoint(320, 200));
    EXPECT_TRUE(waitFor([&] { return player.controlsShown(); }));
    clock.advance(std::chrono::milliseconds(3100));
    EXPECT_TRUE(waitFor([&] { return !player.controlsShown(); }));

    // The three-second sample starts over at its end.
    EXPECT_TRUE(waitFor([&] { return player.videoView()->loops() >= 1; }, 20000)) << "the video loops";
    EXPECT_TRUE(waitFor([&] { return player.controlView()->currentTime()->text() != QStringLiteral("00:00"); }, 10000));

    // Pausing keeps the controls up for good.
    QTest::mouseClick(player.videoView(), Qt::LeftButton, {}, QPoint(320, 200));
    ASSERT_TRUE(waitFor([&] { return player.controlsShown(); }));
    QTest::mouseClick(player.controlView()->play(), Qt::LeftButton);
    EXPECT_EQ(player.controlView()->play()->property("symbol").toString(), QStringLiteral("play.fill"));
    EXPECT_FALSE(player.hideScheduled());
    clock.advance(std::chrono::milliseconds(10000));
    EXPECT_TRUE(player.controlsShown());
    QTest::keyClick(&player, Qt::Key_Space);
    EXPECT_EQ(player.controlView()->play()->property("symbol").toString(), QStringLiteral("pause.fill"));

    QSignalSpy closed(&player, &VideoViewController::closed);
    QTest::keyClick(&player, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(player.isVisible());
}

TEST_F(VideoPlayerTest, AVideoThatCannotBePlayedSaysSoAndANoRenditionPlayerClosesItself) {
    platform::ManualScheduler clock;
    platform::ScopedScheduler scoped(clock);
    const QUrl cases[] = {
        service->baseUrl().resolved(QUrl(QStringLiteral("media/gone.xyz"))), // not found
        service->baseUrl().resolved(QUrl(QStringLiteral("p/abc/?__a=1"))),   // not a video
    };
    for (const QUrl& url : cases) {
        SCOPED_TRACE(url.toString().toStdString());
        VideoViewController player(mediatest::video(url));
        player.resize(480, 320);
        player.show();
        ASSERT_TRUE(waitFor([&] { return player.videoView()->hasFailed(); }, 20000));
        EXPECT_FALSE(player.videoView()->indicator()->isAnimating()) << "no spinner turns for ever";
        EXPECT_TRUE(player.videoView()->errorLabel()->isVisible());
        EXPECT_TRUE(player.controlsShown()) << "the close button stays reachable";
        clock.advance(std::chrono::milliseconds(5000));
        EXPECT_TRUE(player.controlsShown());
    }

    model::MediaEntity noMp4 = model::MediaEntity::make();
    noMp4.setType(model::MediaEntity::Type::video);
    model::VideoEntityVariant stream = model::VideoEntityVariant::make();
    stream.setContentType(QStringLiteral("application/x-mpegURL"));
    stream.setUrl(sample().toString());
    noMp4.variants().append(stream);
    VideoViewController player(noMp4);
    QSignalSpy closed(&player, &VideoViewController::closed);
    player.show();
    EXPECT_TRUE(waitFor([&] { return closed.count() == 1; }));
    EXPECT_FALSE(player.sourceUrl().isValid());
}

// A player opens whatever its backend has a source for: a local file, a device, a socket it would
// listen on. Only a web address the app may fetch (https, or http to this machine) reaches the
// player, its preview or a download.
TEST_F(VideoPlayerTest, OnlyWebAddressesReachThePlayerItsPreviewAndItsDownload) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString local = folder.filePath(QStringLiteral("local.mp4"));
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\0'));
    }
    const QString addresses[] = {
        QStringLiteral("file://localhost") + local,
        QStringLiteral("udp://0.0.0.0:39555"),
        QStringLiteral("rtsp://127.0.0.1:8554/stream"),
        QStringLiteral("fd://0"),
        QStringLiteral("multifile://127.0.0.1/frame-%05d.jpg"),
        QStringLiteral("http://example.com/clip.mp4"), // plain http away from this machine
    };
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        const model::MediaEntity entity = mediatest::video(QUrl(address));
        VideoViewController player(entity);
        EXPECT_FALSE(player.sourceUrl().isValid());
        QSignalSpy closed(&player, &VideoViewController::closed);
        player.show();
        EXPECT_TRUE(waitFor([&] { return closed.count() == 1; }, 5000)) << "nothing to play: the player goes";
        EXPECT_FALSE(player.videoView()->isReady());

        status::VideoPeekController preview(entity);
        EXPECT_FALSE(preview.sourceUrl().isValid());
        media::VideoDownloaderViewController download(entity);
        EXPECT_FALSE(download.downloadURL());
    }
    const model::MediaEntity served = mediatest::video(sample());
    EXPECT_EQ(status::VideoPeekController(served).sourceUrl(), sample());
    EXPECT_EQ(media::VideoDownloaderViewController(served).downloadURL(), sample());
}

TEST_F(VideoPlayerTest, TheStartTimeOfAPreviewIsWhereItPlaysFromAndDragsCloseOnlyWhenFast) {
    VideoViewController player(mediatest::video(sample()), 2000);
    player.resize(640, 400);
    player.show();
    ASSERT_TRUE(waitFor([&] { return player.videoView()->isReady(); }, 20000));
    EXPECT_TRUE(waitFor([&] { return player.controlView()->slider()->value() >= 2000; }, 5000));

    // A slow drag springs back and plays on. The points are the window's: the video moves under them.
    QWidget* video = player.videoView();
    const auto at = [&](int y) { return video->mapFrom(&player, QPoint(320, y)); };
    QTest::mousePress(video, Qt::LeftButton, {}, at(200));
    for (int y = 210; y <= 300; y += 10)
        QTest::mouseMove(video, at(y), 100);
    EXPECT_GT(video->geometry().top(), 80) << "the video follows the drag";
    QTest::mouseRelease(video, Qt::LeftButton, {}, at(300), 100);
    EXPECT_TRUE(waitFor([&] { return video->geometry().top() == 0; }));
    EXPECT_TRUE(player.isVisible());
    EXPECT_TRUE(player.videoView()->player()->isPlaying());

    // A fling closes.
    QSignalSpy closed(&player, &VideoViewController::closed);
    QTest::mousePress(video, Qt::LeftButton, {}, at(200));
    QTest::mouseMove(video, at(190), 5);
    QTest::mouseMove(video, at(150), 10);
    QTest::mouseMove(video, at(100), 10);
    QTest::mouseRelease(video, Qt::LeftButton, {}, at(90), 5);
    EXPECT_TRUE(waitFor([&] { return closed.count() == 1; }));
}

// The bounds a test narrows, back to what they were when it ends.
struct NarrowedBounds {
    NarrowedBounds(qint64 videoBytes, qint64 gifBytes) : saved(status::videoBounds()) {
        status::videoBounds().videoBytes = videoBytes;
        status::videoBounds().gifBytes = gifBytes;
    }
    ~NarrowedBounds() { status::videoBounds() = saved; }
    status::VideoBounds saved;
};

constexpr qint64 kMegabyte = 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's shadow and quarantine add to what the player's buffer holds.
constexpr qint64 kHeldBound = 128 * kMegabyte;
// The address sanitizer keeps freed memory resident in its quarantine, so what closing gives back
// shows only as far as the quarantine lets it.
constexpr qint64 kGivenBackBound = 256 * kMegabyte;
#else
constexpr qint64 kHeldBound = 64 * kMegabyte;
constexpr qint64 kGivenBackBound = 32 * kMegabyte;
#endif

QStringList playbackFiles() {
    return QDir(status::playbackFolder()).entryList(QDir::Files | QDir::Hidden);
}

// A video whose body never ends, or one announcing more than its kind's bound, is taken only up to
// the bound: the viewer then says why it cannot play it, the host sees its connection closed, the
// memory held meanwhile stays small whatever the host sends, and closing the viewer leaves nothing.
TEST_F(VideoPlayerTest, ABodyPastItsKindsBoundEndsThePlaybackWithASentenceAndHoldsLittleMemory) {
    NarrowedBounds bounds(24 * kMegabyte, 12 * kMegabyte);
    MisbehavingMediaHost host;
    ASSERT_TRUE(host.isListening());
    host.serve(QStringLiteral("/endless.mp4"), MisbehavingMediaHost::endless());
    host.serve(QStringLiteral("/announced.mp4"), MisbehavingMediaHost::endless(10LL * 1024 * kMegabyte));
    const struct {
        const char* path;
        model::MediaEntity::Type type;
        const char* sentence;
    } cases[] = {
        {"/endless.mp4", model::MediaEntity::Type::video, "It is larger than 24 MB."},
        {"/endless.mp4", model::MediaEntity::Type::animatedGif, "It is larger than 12 MB."},
        {"/announced.mp4", model::MediaEntity::Type::video, "It is larger than 24 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const int closedBefore = host.closedWhileSending;
        const qint64 sentBefore = host.bytesSent;
        auto player =
            std::make_unique<VideoViewController>(mediatest::video(host.url(QString::fromLatin1(c.path)), c.type));
        player->resize(480, 320);
        const qint64 before = residentBytes();
        qint64 peak = before;
        player->show();
        // Stops looking once the memory or the bytes taken run away, as they did when the player
        // was handed the address itself.
        const auto runsAway = [&] {
            peak = std::max(peak, residentBytes());
            return peak - before > 160 * kMegabyte || host.bytesSent - sentBefore > 400 * kMegabyte;
        };
        ASSERT_TRUE(waitFor([&] { return player->videoView()->hasFailed() || runsAway(); }, 30000));
        EXPECT_LT(peak - before, kHeldBound) << "held while the body ran";
        ASSERT_TRUE(player->videoView()->hasFailed()) << (host.bytesSent - sentBefore) / kMegabyte << " MB sent";
        EXPECT_EQ(player->videoView()->errorLabel()->text(),
                  QStringLiteral("This video cannot be played.\n") + QString::fromLatin1(c.sentence));
        EXPECT_FALSE(player->videoView()->indicator()->isAnimating());
        EXPECT_TRUE(waitFor([&] { return host.closedWhileSending == closedBefore + 1; }, 10000))
            << "the app closed the connection";
        // What the host sent: the bound, and what the system's buffers took on top of it.
        EXPECT_LT(host.bytesSent - sentBefore, 24 * kMegabyte + 16 * kMegabyte);
        player.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_LT(residentBytes() - before, kGivenBackBound) << "given back once the viewer closed";
        EXPECT_TRUE(playbackFiles().isEmpty()) << playbackFiles().join(u',').toStdString();
    }
}

// The players and the download take a redirect only as every other fetch of the app does, hop by
// hop: a redirect from an allowed address to plain http on another host (here an address of this
// machine that is not a loopback one) is not followed, whether it is the first hop or a later one,
// and that host is never asked.
TEST_F(VideoPlayerTest, ARedirectToPlainHttpOnAnotherHostReachesNeitherThePlayersNorTheDownload) {
    const std::optional<QHostAddress> outside = MisbehavingMediaHost::outsideAddress();
    if (!outside)
        GTEST_SKIP() << "this machine has no address but loopback ones";
    MisbehavingMediaHost away(*outside);
    ASSERT_TRUE(away.isListening());
    away.serve(QStringLiteral("/local.mp4"), MisbehavingMediaHost::bytes(QByteArray(4096, 'v')));
    const QString remote = away.url(QStringLiteral("/local.mp4")).toString();
    MisbehavingMediaHost host;
    ASSERT_TRUE(host.isListening());
    host.serve(QStringLiteral("/away.mp4"), MisbehavingMediaHost::redirect(remote));
    host.serve(QStringLiteral("/hop.mp4"),
               MisbehavingMediaHost::redirect(host.url(QStringLiteral("/away.mp4")).toString()));
    const QString sentence = QStringLiteral("It was redirected to an address the app does not fetch: %1").arg(remote);
    QWidget window;
    window.resize(800, 600);
    window.show();
    for (const char* path : {"/away.mp4", "/hop.mp4"}) {
        const QUrl address = host.url(QString::fromLatin1(path));
        for (const auto type : {model::MediaEntity::Type::video, model::MediaEntity::Type::animatedGif}) {
            SCOPED_TRACE(std::string(path) + (type == model::MediaEntity::Type::video ? " video" : " GIF"));
            const model::MediaEntity entity = mediatest::video(address, type);
            host.requests.clear();

            VideoViewController player(entity);
            player.resize(480, 320);
            player.show();
            ASSERT_TRUE(waitFor([&] { return player.videoView()->hasFailed(); }, 20000));
            EXPECT_EQ(player.videoView()->errorLabel()->text(),
                      QStringLiteral("This video cannot be played.\n") + sentence);

            status::VideoPeekController preview(entity);
            preview.resize(64, 36);
            preview.show();
            ASSERT_TRUE(waitFor([&] { return preview.fetch() && !preview.fetch()->isRunning(); }, 20000));
            EXPECT_FALSE(QFileInfo::exists(preview.fetch()->path()));

            auto* download = new media::VideoDownloaderViewController(entity);
            QPointer<media::VideoDownloaderViewController> sheet = download;
            download->presentOver(&window);
            ASSERT_TRUE(waitFor([&] { return sheet && !sheet->failure().isEmpty(); }, 20000));
            EXPECT_EQ(sheet->failure(), sentence);
            sheet->cancel();
            waitFor(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return !sheet;
                },
                20000);

            EXPECT_EQ(host.requests.size(), 3 * (QLatin1String(path) == QLatin1String("/hop.mp4") ? 2 : 1))
                << "each asked the allowed address: " << host.requests.join(u',').toStdString();
            EXPECT_TRUE(away.requests.isEmpty()) << away.requests.join(u',').toStdString();
        }
    }
}

} // namespace
