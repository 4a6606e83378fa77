#include "MediaFixtures.h"
#include "kit/Motion.h"
#include "media/VideoDownloaderViewController.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceSuite.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace nuvra;
using media::VideoDownloaderViewController;

namespace {

class Downloader : public ServiceSuite {
protected:
    void SetUp() override {
        ServiceSuite::SetUp();
        kit::setReducedMotionOverride(true);
        window.resize(800, 600);
        window.show();
        QDir(VideoDownloaderViewController::downloadFolder()).removeRecursively();
    }
    void TearDown() override { kit::setReducedMotionOverride(std::nullopt); }

    QUrl media(const QString& name) const { return service->baseUrl().resolved(QUrl(QStringLiteral("media/") + name)); }

    // Downloads the entity's rendition over the window and gives every completion it reported.
    QList<std::optional<QString>> download(const model::MediaEntity& entity, bool cancelAtOnce = false) {
        QList<std::optional<QString>> completions;
        auto* sheet = new VideoDownloaderViewController(entity);
        QPointer<VideoDownloaderViewController> alive = sheet;
        sheet->completionHandler = [&](const std::optional<QString>& file) { completions.append(file); };
        sheet->presentOver(&window);
        if (alive && alive->isVisible()) {
            EXPECT_EQ(sheet->size(), QSize(240, 160));
            EXPECT_EQ(sheet->mapTo(&window, QPoint(0, 0)), QPoint(280, 220)) << "centred over its opener";
            if (cancelAtOnce)
                QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        }
        waitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !alive;
            },
            20000);
        waitForQueuedWork(); // nothing more must arrive: a second completion would be queued with the sheet's end
        return completions;
    }
    QStringList saved() const {
        return QDir(VideoDownloaderViewController::downloadFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    QWidget window;
};

TEST_F(Downloader, SavesTheServedVideoUnderItsOwnNameAndReplacesAnEarlierCopy) {
    const QUrl clip = media(QStringLiteral("clip-320x180.mp4"));
    for (int round = 0; round < 2; ++round) {
        const QList<std::optional<QString>> done = download(mediatest::video(clip));
        ASSERT_EQ(done.size(), 1);
        ASSERT_TRUE(done[0]);
        EXPECT_EQ(*done[0], QDir(VideoDownloaderViewController::downloadFolder()).filePath("clip-320x180.mp4"));
        QFile file(*done[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_GT(bytes.size(), 10000);
        EXPECT_EQ(bytes.mid(4, 4), QByteArray("ftyp")) << "the video itself";
        EXPECT_EQ(saved(), QStringList{QStringLiteral("clip-320x180.mp4")}) << "one file, nothing partial left";
    }
}

// The backdrop covers the window as the window is resized, and the sheet stays in its middle.
TEST_F(Downloader, TheBackdropFollowsTheWindowsSize) {
    auto* sheet = new VideoDownloaderViewController(mediatest::video(media(QStringLiteral("clip-320x180.mp4"))));
    QPointer<VideoDownloaderViewController> alive = sheet;
    sheet->presentOver(&window);
    ASSERT_TRUE(alive && alive->isVisible());
    QWidget* dimming = window.findChild<QWidget*>(QStringLiteral("downloadDimming"));
    ASSERT_TRUE(dimming);
    window.resize(1000, 700);
    EXPECT_EQ(dimming->geometry(), window.rect());
    EXPECT_EQ(sheet->mapTo(&window, QPoint(0, 0)), QPoint(380, 270));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    waitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !alive;
        },
        20000);
    window.resize(800, 600);
}

TEST_F(Downloader, RefusesAnErrorPageAndAHostileNameAndCancelsCleanly) {
    // A 404 page is never saved as the video.
    QList<std::optional<QString>> done = download(mediatest::video(media(QStringLiteral("gone.xyz"))));
    EXPECT_EQ(done, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_TRUE(saved().isEmpty());

    // A name from the address keeps only its last component, with no separator and no leading dot.
    done = download(mediatest::video(media(QStringLiteral(".hidden.mp4"))));
    ASSERT_EQ(done.size(), 1);
    ASSERT_TRUE(done[0]);
    EXPECT_EQ(QFileInfo(*done[0]).fileName(), QStringLiteral("hidden.mp4"));
    EXPECT_EQ(QFileInfo(*done[0]).absolutePath(), QDir(VideoDownloaderViewController::downloadFolder()).absolutePath());
    const struct {
        const char* url;
        const char* name;
    } names[] = {
        {"https://video.example/ext/abc.mp4?tag=12", "abc.mp4"},
        {"https://video.example/a/..%2F..%2Fevil.mp4", "evil.mp4"},
        {"https://video.example/a%5C..%5Cevil.mp4", "evil.mp4"},
        {"https://video.example/%2E%2E", "video.mp4"},
        {"https://video.example/...profile", "profile"},
        {"https://video.example/", "video.mp4"},
    };
    for (const auto& c : names) {
        const QString name = VideoDownloaderViewController::fileNameFor(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.url;
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith('.'));
    }

    // Cancelled: reported once, with no file, and nothing partial stays.
    QDir(VideoDownloaderViewController::downloadFolder()).removeRecursively();
    done = download(mediatest::video(media(QStringLiteral("clip-320x180.mp4"))), true);
    EXPECT_EQ(done, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_TRUE(saved().isEmpty()) << saved().join(u',').toStdString();

    // Without an MPEG-4 rendition nothing starts and nothing is reported.
    model::MediaEntity none = model::MediaEntity::make();
    none.setType(model::MediaEntity::Type::video);
    done = download(none);
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("downloadDimming")).size(), 0) << "the sheet is gone";
}

} // namespace
