#include "MediaFixtures.h"
#include "kit/ActivityIndicator.h"
#include "kit/Motion.h"
#include "media/VideoControlsView.h"
#include "media/VideoDownloaderViewController.h"
#include "media/VideoView.h"
#include "media/VideoViewController.h"
#include "platform/ManualScheduler.h"
#include "status/VideoPeekController.h"
#include "status/VideoPlayer.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceSuite.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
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

} // namespace
