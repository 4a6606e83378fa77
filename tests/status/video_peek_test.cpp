#include "kit/FileDownload.h"
#include "status/VideoFetch.h"
#include "status/VideoPeekController.h"
#include "status/VideoPlayer.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace nuvra::status;
using nuvra::model::MediaEntity;
using nuvra::model::VideoEntityVariant;

namespace {

MediaEntity videoAt(const QUrl& url, MediaEntity::Type type = MediaEntity::Type::video) {
    MediaEntity entity = MediaEntity::make();
    entity.setType(type);
    entity.setAspectRatio(2.0);
    VideoEntityVariant variant = VideoEntityVariant::make();
    variant.setContentType(QStringLiteral("video/mp4"));
    variant.setBitrate(832000);
    variant.setUrl(url.toString());
    auto variants = entity.variants();
    variants.append(variant);
    return entity;
}

QRgb centre(QWidget& widget) {
    return widget.grab().toImage().pixel(widget.width() / 2, widget.height() / 2);
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16 &&
           std::abs(qBlue(a) - qBlue(b)) <= 16;
}

struct LogCount {
    static inline int warnings = 0;
    static inline QtMessageHandler previous = nullptr;
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg && message.contains(QLatin1String("videos will not play")))
            ++warnings;
        previous(type, context, message);
    }
    LogCount() {
        warnings = 0;
        previous = qInstallMessageHandler(handler);
    }
    ~LogCount() { qInstallMessageHandler(previous); }
};

class VideoPeek : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(service_.isRunning()) << service_.errorString().toStdString();
    }

    // Ten frames of 32 x 16 in red_, from the local service (a player is given web addresses only).
    QUrl redVideo() const {
        return service_.baseUrl().resolved(QUrl(QStringLiteral("media/solid-c81e3c-32x16-10f.avi")));
    }

    const QRgb red_ = qRgb(200, 30, 60);
    QTemporaryDir dir_;
    ServiceProcess service_;
};

// Must run first in the process: it sees the first load, from the plug-ins folder.
TEST_F(VideoPeek, TheFirstPeekLoadsTheModuleFromThePluginFolderAndPlaysInALoop) {
    qputenv("NUVRA_PLUGIN_DIR", QFileInfo(QStringLiteral(NUVRA_VIDEO_MODULE)).path().toUtf8());
    for (const auto type : {MediaEntity::Type::video, MediaEntity::Type::animatedGif}) {
        VideoPeekController peek(videoAt(redVideo(), type));
        ASSERT_TRUE(peek.player());
        EXPECT_EQ(peek.sourceUrl(), redVideo());
        EXPECT_EQ(peek.preferredContentSize(64), QSize(64, 32));
        peek.resize(64, 32);
        peek.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return near(centre(peek), red_); }, 5000))
            << "the video's picture fills the preview";
        peek.hide();
    }
    qunsetenv("NUVRA_PLUGIN_DIR");

    // The ten frames last 0.4 s; the player starts over at the end. It plays the file the app
    // fetched, and refuses the network address itself: its library would fetch it on its own terms.
    ASSERT_TRUE(videoModule());
    int frames = 0;
    auto player = videoModule()->makePlayer(true, [&](const QImage& frame) { frames += !frame.isNull(); });
    QString refusal;
    player->setEvents({.failed = [&](const QString& reason) { refusal = reason; }});
    player->load(redVideo());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !refusal.isEmpty(); }, 5000));
    EXPECT_EQ(frames, 0);
    const std::unique_ptr<nuvra::kit::FileDownload> fetched = fetchForPlaying(redVideo(), true);
    std::optional<bool> fetchedOk;
    QObject::connect(fetched.get(), &nuvra::kit::FileDownload::finished, [&](bool ok) { fetchedOk = ok; });
    fetched->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetchedOk.has_value(); }, 5000));
    ASSERT_TRUE(*fetchedOk);
    player->load(QUrl::fromLocalFile(fetched->path()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames > 15; }, 5000)) << frames << " frames";
    player->pause();
    // Nothing must arrive while paused: the same file played by a second player is the measure. By
    // its first frames, those already on their way from the paused one's threads have landed; while
    // it sends ten more, the paused one sends none.
    int playing = 0;
    auto measure = videoModule()->makePlayer(true, [&](const QImage& frame) { playing += !frame.isNull(); });
    measure->load(QUrl::fromLocalFile(fetched->path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return playing >= 3; }, 5000)) << playing << " frames";
    const int paused = frames;
    const int measured = playing;
    ASSERT_TRUE(QTest::qWaitFor([&] { return playing >= measured + 10; }, 5000)) << playing << " frames";
    EXPECT_EQ(frames, paused) << "no frames while paused";
    measure.reset();
    player.reset();
}

// Whether the library at the path is mapped into this process.
bool isMapped(const QString& path) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return maps.readAll().contains(QFile::encodeName(canonical.isEmpty() ? path : canonical));
}

TEST_F(VideoPeek, WithoutAWorkingModuleThePeekOpensBlackAndSaysWhyOnce) {
    QFile notALibrary(dir_.filePath(QStringLiteral("libNuvraVideo.so")));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a shared library\n");
    notALibrary.close();
    // The real module, where others may write it: someone else's code could stand in its place.
    QTemporaryDir shared;
    const QString writable = shared.filePath(QStringLiteral("libNuvraVideo.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NUVRA_VIDEO_MODULE), writable));
    ASSERT_TRUE(QFile::setPermissions(writable, QFileInfo(writable).permissions() | QFileDevice::WriteGroup));
    const QString paths[] = {
        QStringLiteral("/nonexistent/libNuvraVideo.so"),
        notALibrary.fileName(),
        QStringLiteral(NUVRA_OTHER_PLUGIN), // a plug-in, but not the video module
        writable,
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        LogCount log;
        EXPECT_FALSE(loadVideoModule(path));
        EXPECT_EQ(videoModule(), nullptr);
        for (int i = 0; i < 2; ++i) {
            VideoPeekController peek(videoAt(redVideo()));
            EXPECT_FALSE(peek.player());
            peek.resize(64, 32);
            peek.show();
            waitForQueuedWork(); // nothing must arrive: no player exists to bring one, and what the show queued has run
            EXPECT_EQ(centre(peek), qRgb(0, 0, 0));
            peek.load(redVideo());
            peek.hide();
        }
        EXPECT_EQ(LogCount::warnings, 1);
        // Refused before any of its code ran: the library was never mapped.
        EXPECT_FALSE(isMapped(path));
    }
    // A working module loaded afterwards plays again.
    EXPECT_TRUE(loadVideoModule(QStringLiteral(NUVRA_VIDEO_MODULE)));
    VideoPeekController peek(videoAt(redVideo()));
    EXPECT_TRUE(peek.player());
}

} // namespace
