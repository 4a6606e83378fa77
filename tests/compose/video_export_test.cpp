/*
 * Checks that exporting, previewing and measuring a video fail cleanly for a missing file, for
 * junk contents and without the video tools module, and that durations are formatted properly. The
 * export answers through a callback, which a helper turns into a plain return value. The loaded
 * module is shared by the whole process, so the tests load the one they need, and the test that
 * takes it away puts it back.
 */
#include "support/EventLoopWaits.h"

#include "compose/VideoExport.h"
#include "compose/VideoTools.h"

#include "kit/FormattedDuration.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace nuvra::compose;

namespace {

// A file named as a video that holds no video.
QString writeJunkVideo(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed open is not reported here. Callers assert that the file exists, since a missing one
    // would make the export fail for the wrong reason.
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(4096, 'x'));
    return path;
}

// Gives nullopt when no answer came within the time limit, which differs from an answer that
// carries an error. The result is written before the atomic flag, so the waiting thread sees it
// complete even if the callback runs on another thread.
std::optional<VideoExportResult> exportAndWait(const QString& source) {
    std::atomic<bool> done = false;
    VideoExportResult result;
    exportVideoForUpload(source, [&](const VideoExportResult& r) {
        result = r;
        done = true;
    });
    if (!waitFor([&] { return done.load(); }, 60000))
        return std::nullopt;
    return result;
}

TEST(VideoExport, AMissingOrUnreadableFileFailsWithAReason) {
    ASSERT_TRUE(loadVideoToolsModule(QStringLiteral(NUVRA_VIDEO_TOOLS_MODULE)));
    const auto missing = exportAndWait(QStringLiteral("/nonexistent/clip.mov"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->file.isEmpty());
    EXPECT_FALSE(missing->error.isEmpty());

    QTemporaryDir dir;
    const QString junk = writeJunkVideo(dir, QStringLiteral("junk.mp4"));
    ASSERT_TRUE(QFile::exists(junk));
    const auto unreadable = exportAndWait(junk);
    ASSERT_TRUE(unreadable.has_value());
    EXPECT_TRUE(unreadable->file.isEmpty());
    EXPECT_FALSE(makeVideoPreview(junk).has_value());
}

// An installation without the module still starts and composes: a video fails with a reason, and
// nothing is offered that needs GStreamer.
TEST(VideoExport, WithoutTheVideoToolsModuleAVideoFailsWithAReasonAndNothingIsOffered) {
    QTemporaryDir dir;
    EXPECT_FALSE(loadVideoToolsModule(dir.filePath(QStringLiteral("libNuvraVideoTools.so"))));
    // The failed load also clears a module that an earlier test had loaded.
    EXPECT_EQ(videoToolsModule(), nullptr);
    const QString clip = writeJunkVideo(dir, QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::exists(clip));
    const auto result = exportAndWait(clip);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->file.isEmpty());
    EXPECT_FALSE(result->error.isEmpty());
    EXPECT_FALSE(makeVideoPreview(clip).has_value());
    EXPECT_FALSE(videoDuration(clip).has_value());
    EXPECT_FALSE(canEncodeVideo());

    // Loaded again so that tests running later in this process find the module.
    EXPECT_TRUE(loadVideoToolsModule(QStringLiteral(NUVRA_VIDEO_TOOLS_MODULE)));
    EXPECT_NE(videoToolsModule(), nullptr);
}

TEST(VideoDuration, TheTextOfAVideosLengthReadsHoursFromAnHourOn) {
    // 187 is 3 * 60 + 7, with the minutes padded to two digits. 3723 is 3600 + 2 * 60 + 3, where
    // the hour stands unpadded in front.
    EXPECT_EQ(nuvra::kit::formattedDuration(187), QStringLiteral("03:07"));
    EXPECT_EQ(nuvra::kit::formattedDuration(3723), QStringLiteral("1:02:03"));
}

} // namespace
