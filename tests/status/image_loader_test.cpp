#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "support/ServiceProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

bool spinUntil(const std::function<bool()>& done, int boundMs = 15000) {
    QDeadlineTimer deadline(boundMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

struct LoaderFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
        ASSERT_TRUE(cacheDir.isValid());
    }
    ImageLoader::Options options() const {
        ImageLoader::Options o;
        o.diskCacheFolder = cacheDir.filePath(QStringLiteral("images"));
        o.transferTimeoutMs = 3000;
        return o;
    }
    QUrl media(const QString& name) const { return service.baseUrl().resolved(QUrl(QStringLiteral("media/") + name)); }
    std::optional<ImageResult> loadAndWait(ImageLoader& loader, const QUrl& url) {
        std::optional<ImageResult> result;
        ImageLoadToken token = loader.load({url}, [&](const ImageResult& r) { result = r; });
        spinUntil([&] { return result.has_value(); });
        return result;
    }

    ServiceProcess service;
    QTemporaryDir cacheDir;
};

// A two-frame animated GIF of one pixel.
QByteArray twoFrameGif() {
    const unsigned char header[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                                    0x21, 0xff, 0x0b, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                                    3, 1, 0, 0, 0};
    const unsigned char frame[] = {0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0, 0, 0, 0,
                                   1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00};
    QByteArray gif(reinterpret_cast<const char*>(header), sizeof(header));
    gif.append(reinterpret_cast<const char*>(frame), sizeof(frame));
    gif.append(reinterpret_cast<const char*>(frame), sizeof(frame));
    gif.append(char(0x3b));
    return gif;
}

class FixedBytesLoader : public ImageDataLoader {
public:
    explicit FixedBytesLoader(QByteArray bytes) : bytes_(std::move(bytes)) {}
    std::function<void()> fetch(const QUrl& url, Done done) override {
        requested.append(url);
        QMetaObject::invokeMethod(qApp, [bytes = bytes_, done] { done(bytes, QString()); }, Qt::QueuedConnection);
        return [] {};
    }
    QList<QUrl> requested;

private:
    QByteArray bytes_;
};

} // namespace

TEST_F(LoaderFixture, ServesRepeatsFromMemoryAndANewLoaderFromDisk) {
    const QUrl url = media(QStringLiteral("photo-640x480.jpg"));
    {
        ImageLoader loader(options());
        const auto first = loadAndWait(loader, url);
        ASSERT_TRUE(first && first->ok()) << (first ? first->error.toStdString() : "no answer");
        EXPECT_EQ(first->pixmap.size(), QSize(640, 480));
        EXPECT_FALSE(first->fromMemoryCache);

        bool called = false;
        ImageLoadToken token = loader.load({url}, [&](const ImageResult& r) {
            called = true;
            EXPECT_TRUE(r.fromMemoryCache);
            EXPECT_EQ(r.pixmap.size(), QSize(640, 480));
        });
        EXPECT_TRUE(called) << "a memory-cached image is delivered at once";
        EXPECT_EQ(loader.stats().fetches, 1);
        EXPECT_EQ(loader.stats().memoryHits, 1);
    }
    ImageLoader fresh(options());
    const auto fromDisk = loadAndWait(fresh, url);
    ASSERT_TRUE(fromDisk && fromDisk->ok());
    EXPECT_TRUE(fromDisk->fromDiskCache) << "a new loader finds the bytes in the disk cache";
}

TEST_F(LoaderFixture, ALateImageNeverLandsOnAReusedView) {
    ImageLoader loader(options());
    const QUrl big = media(QStringLiteral("late-1200x800.jpg"));
    const QUrl small = media(QStringLiteral("fresh-300x200.jpg"));
    ASSERT_TRUE(loadAndWait(loader, small)); // in memory: the reused view gets it first

    ImageView reused, other;
    other.setImageUrl(big, {}, &loader);
    reused.setImageUrl(big, {}, &loader); // shares the fetch
    ASSERT_TRUE(reused.isLoading());
    reused.setImageUrl(small, {}, &loader); // the cell is reused before the big picture came
    EXPECT_EQ(reused.pixmap().size(), QSize(300, 200));

    ASSERT_TRUE(spinUntil([&] { return !other.pixmap().isNull(); }));
    EXPECT_EQ(other.pixmap().size(), QSize(1200, 800));
    EXPECT_EQ(reused.pixmap().size(), QSize(300, 200)) << "the late result was dropped";
    EXPECT_GE(loader.stats().droppedResults, 1);

    // A load whose only caller went away is stopped and delivers nothing.
    ImageView gone;
    QSignalSpy finished(&loader, &ImageLoader::loadFinished);
    gone.setImageUrl(media(QStringLiteral("gone-800x600.jpg")), {}, &loader);
    gone.clear();
    ASSERT_TRUE(spinUntil([&] { return finished.size() >= 1; }));
    EXPECT_TRUE(gone.pixmap().isNull());
}

TEST_F(LoaderFixture, CapsTheDecodedSizeAndRefusesUnsafeAddresses) {
    ImageLoader::Options capped = options();
    capped.maxDecodedSize = QSize(400, 400);
    ImageLoader loader(capped);
    const auto scaled = loadAndWait(loader, media(QStringLiteral("huge-2000x1000.jpg")));
    ASSERT_TRUE(scaled && scaled->ok());
    EXPECT_EQ(scaled->pixmap.size(), QSize(400, 200));

    for (const char* address : {"http://example.com/picture.jpg", "instagram://p/abc", "ftp://127.0.0.1/x.png"}) {
        SCOPED_TRACE(address);
        const auto refused = loadAndWait(loader, QUrl(QString::fromLatin1(address)));
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->ok());
    }
    // TLS to a server that speaks plain HTTP fails instead of falling back.
    QUrl tls = media(QStringLiteral("photo-10x10.png"));
    tls.setScheme(QStringLiteral("https"));
    const auto failed = loadAndWait(loader, tls);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->ok());
}

TEST_F(LoaderFixture, CustomLoadersHeadersAndAnimatedGifs) {
    ImageLoader loader(options());
    auto custom = std::make_shared<FixedBytesLoader>(twoFrameGif());
    loader.registerLoader(QStringLiteral("fixed"), custom);
    ImageRequest request{QUrl(QStringLiteral("instagram://p/abc"))};
    request.loader = loader.loaderNamed(QStringLiteral("fixed"));
    std::optional<ImageResult> result;
    ImageLoadToken token = loader.load(request, [&](const ImageResult& r) { result = r; });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok()) << result->error.toStdString();
    EXPECT_TRUE(result->isAnimated());
    EXPECT_EQ(custom->requested, QList<QUrl>{request.url});

    ImageView view;
    view.setImageUrl(request.url, request, &loader);
    EXPECT_TRUE(view.isAnimating()) << "an animated GIF plays in the view";

    ImageRequest withHeader{media(QStringLiteral("header-20x20.png"))};
    withHeader.headers.append(std::pair<QByteArray, QByteArray>("X-Nuvra-Test", "1"));
    EXPECT_NE(ImageLoader::cacheKey(withHeader), ImageLoader::cacheKey({withHeader.url}));
    std::optional<ImageResult> headed;
    ImageLoadToken headedToken = loader.load(withHeader, [&](const ImageResult& r) { headed = r; });
    ASSERT_TRUE(spinUntil([&] { return headed.has_value(); }));
    EXPECT_TRUE(headed->ok());
}

namespace {

// Answers inside fetch(), before it returns, as a loader with nothing to fetch may.
class AtOnceFailingLoader : public ImageDataLoader {
public:
    std::function<void()> fetch(const QUrl&, Done done) override {
        done(QByteArray(), QStringLiteral("nothing here"));
        return [] {};
    }
};

} // namespace

TEST_F(LoaderFixture, ALoaderAnsweringInsideFetchFailsCleanlyAndCanBeRetried) {
    ImageLoader loader(options());
    loader.registerLoader(QStringLiteral("at-once"), std::make_shared<AtOnceFailingLoader>());
    ImageRequest request{QUrl(QStringLiteral("instagram://p/none"))};
    request.loader = loader.loaderNamed(QStringLiteral("at-once"));
    for (int attempt = 0; attempt < 2; ++attempt) { // the failed job is gone, so a retry fetches again
        std::optional<ImageResult> result;
        ImageLoadToken token = loader.load(request, [&](const ImageResult& r) { result = r; });
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); })) << attempt;
        EXPECT_FALSE(result->ok());
        EXPECT_EQ(result->error, QStringLiteral("nothing here"));
    }
}

// A completion that starts a load which fails at once delivers inside the first delivery; a view
// reused after that inner delivery must still not get the outer, late image.
TEST_F(LoaderFixture, ACancelAfterANestedDeliveryStillHolds) {
    ImageLoader loader(options());
    ImageRequest shared{QUrl(QStringLiteral("bench://shared.gif"))};
    shared.loader = std::make_shared<FixedBytesLoader>(twoFrameGif());
    ImageRequest failing{QUrl(QStringLiteral("instagram://p/none"))};
    failing.loader = std::make_shared<AtOnceFailingLoader>();

    ImageLoadToken second;
    ImageLoadToken inner;
    bool innerDone = false, secondCalled = false;
    ImageLoadToken first = loader.load(shared, [&](const ImageResult&) {
        inner = loader.load(failing, [&](const ImageResult&) { innerDone = true; });
        second.cancel(); // the second view is reused for another status
    });
    second = loader.load(shared, [&](const ImageResult&) { secondCalled = true; });
    ASSERT_TRUE(spinUntil([&] { return innerDone; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(secondCalled);
}
