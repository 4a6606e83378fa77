#include "MediaFixtures.h"
#include "kit/Motion.h"
#include "media/VideoDownloaderViewController.h"
#include "status/VideoFetch.h"
#include "support/EventLoopWaits.h"
#include "support/MisbehavingMediaHost.h"
#include "support/QStringPrinter.h"
#include "support/ServiceSuite.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <limits>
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
        // A failure stays on the sheet, saying why, until the user closes it.
        waitFor([&] { return !alive || !alive->failure().isEmpty(); }, 20000);
        if (alive && !alive->failure().isEmpty())
            QTest::mouseClick(alive->cancelButton(), Qt::LeftButton);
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

constexpr qint64 kMB = 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's shadow and quarantine add to what the body's buffer holds.
constexpr qint64 kDownloadHeldBound = 128 * kMB;
#else
constexpr qint64 kDownloadHeldBound = 64 * kMB;
#endif

// A download stops, saying why on the sheet, when the body passes the bound of its kind (announced
// or counted as it comes) or would leave the disk less than its margin, or when the answer is no
// success, whatever its body (a 401 or a 407 without end, which the network layer would take in
// whole): the host sees its connection closed, nothing partial is left, the memory held stays small,
// and only "Close" is left to press, which reports no file, once. A body longer than it announced is
// cut at that length.
TEST_F(Downloader, StopsWithASentenceAtItsKindsBoundTheDiskMarginAndItsAnnouncedLength) {
    const status::VideoBounds wide = status::videoBounds();
    status::videoBounds().videoBytes = 24 * kMB;
    status::videoBounds().gifBytes = 12 * kMB;
    MisbehavingMediaHost host;
    ASSERT_TRUE(host.isListening());
    host.serve(QStringLiteral("/endless.mp4"), MisbehavingMediaHost::endless());
    host.serve(QStringLiteral("/announced.mp4"), MisbehavingMediaHost::endless(10LL * 1024 * kMB));
    host.serve(QStringLiteral("/longer.mp4"), MisbehavingMediaHost::endless(kMB));
    host.serve(QStringLiteral("/refused-401.mp4"), MisbehavingMediaHost::endless(-1, 401));
    host.serve(QStringLiteral("/refused-407.mp4"), MisbehavingMediaHost::endless(400 * kMB, 407));
    const qint64 moreThanAnyDisk = std::numeric_limits<qint64>::max() / 4;
    const struct {
        QUrl url;
        model::MediaEntity::Type type;
        qint64 diskMargin;
        QString sentence; // empty: it is saved
    } cases[] = {
        {host.url(QStringLiteral("/endless.mp4")), model::MediaEntity::Type::video, 0, "It is larger than 24 MB."},
        {host.url(QStringLiteral("/endless.mp4")), model::MediaEntity::Type::animatedGif, 0,
         "It is larger than 12 MB."},
        {host.url(QStringLiteral("/announced.mp4")), model::MediaEntity::Type::video, 0, "It is larger than 24 MB."},
        {media(QStringLiteral("clip-320x180.mp4")), model::MediaEntity::Type::video, moreThanAnyDisk,
         "There is not enough free space on the disk for it."},
        {host.url(QStringLiteral("/refused-401.mp4")), model::MediaEntity::Type::video, 0, "The server answered 401."},
        {host.url(QStringLiteral("/refused-407.mp4")), model::MediaEntity::Type::video, 0, "The server answered 407."},
        {host.url(QStringLiteral("/longer.mp4")), model::MediaEntity::Type::video, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        status::videoBounds().diskMarginBytes = c.diskMargin;
        QDir(VideoDownloaderViewController::downloadFolder()).removeRecursively();
        const int closedBefore = host.closedWhileSending;
        const qint64 sentBefore = host.bytesSent;
        QList<std::optional<QString>> completions;
        auto* sheet = new VideoDownloaderViewController(mediatest::video(c.url, c.type));
        QPointer<VideoDownloaderViewController> alive = sheet;
        sheet->completionHandler = [&](const std::optional<QString>& file) { completions.append(file); };
        const qint64 before = residentBytes();
        qint64 peak = before;
        sheet->presentOver(&window);
        const auto runsAway = [&] {
            peak = std::max(peak, residentBytes());
            return peak - before > 160 * kMB || host.bytesSent - sentBefore > 400 * kMB;
        };
        ASSERT_TRUE(waitFor([&] { return !alive || !alive->failure().isEmpty() || runsAway(); }, 30000));
        EXPECT_LT(peak - before, kDownloadHeldBound) << "held while the body ran";
        if (c.sentence.isEmpty()) {
            waitFor([&] { return completions.size() == 1; }, 20000);
            ASSERT_EQ(completions.size(), 1);
            ASSERT_TRUE(completions[0]);
            EXPECT_EQ(QFileInfo(*completions[0]).size(), kMB) << "what it announced, and not a byte more";
            EXPECT_EQ(saved(), QStringList{QStringLiteral("longer.mp4")});
        } else {
            ASSERT_TRUE(alive);
            EXPECT_EQ(alive->failure(), c.sentence);
            EXPECT_EQ(alive->label()->text(), QStringLiteral("The video could not be downloaded. ") + c.sentence);
            EXPECT_TRUE(saved().isEmpty()) << "nothing partial: " << saved().join(u',').toStdString();
            waitForQueuedWork(); // nothing must arrive: the sheet stays until it is closed
            EXPECT_TRUE(completions.isEmpty());
            EXPECT_EQ(alive->cancelButton()->text(), QStringLiteral("Close"));
            QTest::mouseClick(alive->cancelButton(), Qt::LeftButton);
            waitFor(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return !alive;
                },
                20000);
            EXPECT_EQ(completions, (QList<std::optional<QString>>{std::nullopt}));
        }
        if (c.url.port() == host.url({}).port()) {
            EXPECT_TRUE(waitFor([&] { return host.closedWhileSending == closedBefore + 1; }, 10000))
                << "the app closed the connection";
            EXPECT_LT(host.bytesSent - sentBefore, 24 * kMB + 16 * kMB);
        }
    }
    status::videoBounds() = wide;
}

} // namespace
