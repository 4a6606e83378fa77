#include "kit/ImageLoader.h"
#include "kit/ImageView.h"
#include "platform/TlsWarmUp.h"
#include "support/MisbehavingMediaHost.h"
#include "support/ServiceProcess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMovie>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace nuvra::kit;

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
    const unsigned char header[] = {'G', 'I', 'F', '8',  '9',  'a',  1,    0,    1,    0,   0x80, 0,   0,
                                    0,   0,   0,   0xff, 0xff, 0xff, 0x21, 0xff, 0x0b, 'N', 'E',  'T', 'S',
                                    'C', 'A', 'P', 'E',  '2',  '.',  '0',  3,    1,    0,   0,    0};
    const unsigned char frame[] = {0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0,    0,   0,
                                   0,    1,    0,    1,    0,    0,    0x02, 0x02, 0x44, 0x01, 0x00};
    QByteArray gif(reinterpret_cast<const char*>(header), sizeof(header));
    gif.append(reinterpret_cast<const char*>(frame), sizeof(frame));
    gif.append(reinterpret_cast<const char*>(frame), sizeof(frame));
    gif.append(char(0x3b));
    return gif;
}

int timesAsked(ServiceProcess& service, const QString& name) {
    int count = 0;
    for (const QJsonValue& entry : service.control("GET", QStringLiteral("/__control/media-requests")).toArray())
        count += entry.toObject().value(QLatin1String("path")).toString() == QStringLiteral("/media/") + name;
    return count;
}

class FixedBytesLoader : public ImageDataLoader {
public:
    explicit FixedBytesLoader(QByteArray bytes) : bytes_(std::move(bytes)) {}
    std::function<void()> fetch(const QUrl& url, Done done) override {
        requested.append(url);
        QMetaObject::invokeMethod(
            qApp, [bytes = bytes_, done] { done(bytes, QString()); }, Qt::QueuedConnection);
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
    EXPECT_EQ(fromDisk->pixmap.size(), QSize(640, 480));
    EXPECT_EQ(timesAsked(service, QStringLiteral("photo-640x480.jpg")), 1) << "the server was asked again";

    // The cache's files are named by a hash of their address; one that no longer decodes is
    // dropped, and the picture comes from the network again.
    const QStringList files = QDir(fresh.diskCacheFolder()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.picture$")).match(files[0]).hasMatch())
        << files[0].toStdString();
    {
        QFile damaged(QDir(fresh.diskCacheFolder()).filePath(files[0]));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a picture");
    }
    ImageLoader afterDamage(options());
    const auto again = loadAndWait(afterDamage, url);
    ASSERT_TRUE(again && again->ok()) << (again ? again->error.toStdString() : "no answer");
    EXPECT_FALSE(again->fromDiskCache);
    EXPECT_EQ(timesAsked(service, QStringLiteral("photo-640x480.jpg")), 2);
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

namespace {

QByteArray pngBytes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A one-answer-per-connection HTTP server that keeps the head of every request it gets.
class TinyHttpServer : public QObject {
public:
    explicit TinyHttpServer(const QHostAddress& address, QByteArray answer) : answer_(std::move(answer)) {
        server_.listen(address);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    pending_[socket] += socket->readAll();
                    if (!pending_[socket].contains("\r\n\r\n"))
                        return;
                    heads.append(pending_.take(socket));
                    socket->write(answer_);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    bool isListening() const { return server_.isListening(); }
    void setAnswer(QByteArray answer) { answer_ = std::move(answer); }

    QList<QByteArray> heads;

private:
    QTcpServer server_;
    QByteArray answer_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

QByteArray redirectTo(const QString& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location.toLatin1() +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

QByteArray pngAnswer() {
    const QByteArray png = pngBytes(QSize(12, 8));
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
           "\r\nConnection: close\r\n\r\n" + png;
}

// An address of this machine that is not a loopback address, if it has one.
std::optional<QHostAddress> outsideAddress() {
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address;
    return std::nullopt;
}

} // namespace

// Only http and https are loaded: a local file (any file the user can read) or a device never is.
TEST_F(LoaderFixture, LoadsNoLocalFilesOrOtherSchemes) {
    ImageLoader loader(options());
    const QString picture = cacheDir.filePath(QStringLiteral("local.png"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(QSize(10, 10)));
    }
    const auto local = loadAndWait(loader, QUrl::fromLocalFile(picture));
    ASSERT_TRUE(local);
    ASSERT_FALSE(local->ok()) << "a local picture was read";
    EXPECT_FALSE(local->error.isEmpty());

    for (const char* address : {"file:///dev/zero", "file:///etc/passwd", "data:image/png;base64,AAAA", "qrc:/x.png",
                                "ftp://127.0.0.1/x.png", "//127.0.0.1/x.png"}) {
        SCOPED_TRACE(address);
        const auto refused = loadAndWait(loader, QUrl(QString::fromLatin1(address)));
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->ok());
        EXPECT_FALSE(refused->error.isEmpty());
    }
}

// A redirect keeps to https or to the loopback host it came from, and the request's own headers
// (a signed Authorization among them) stay with the host they were made for.
TEST_F(LoaderFixture, RedirectsKeepHeadersOnTheirHostAndRefusePlainHttpElsewhere) {
    ImageLoader loader(options());
    TinyHttpServer target(QHostAddress(QStringLiteral("127.0.0.2")), pngAnswer());
    ASSERT_TRUE(target.isListening());
    TinyHttpServer origin(QHostAddress::LocalHost,
                          redirectTo(QStringLiteral("http://127.0.0.2:%1/moved.png").arg(target.port())));
    ASSERT_TRUE(origin.isListening());

    ImageRequest signedRequest{QUrl(QStringLiteral("http://127.0.0.1:%1/signed.png").arg(origin.port()))};
    signedRequest.headers.append(
        std::pair<QByteArray, QByteArray>("Authorization", "OAuth oauth_signature=\"secret\""));
    std::optional<ImageResult> result;
    ImageLoadToken token = loader.load(signedRequest, [&](const ImageResult& r) { result = r; });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_EQ(origin.heads.size(), 1);
    EXPECT_TRUE(origin.heads[0].contains("Authorization: OAuth")) << origin.heads[0].constData();
    for (const QByteArray& head : target.heads)
        EXPECT_FALSE(head.toLower().contains("authorization")) << head.constData();

    // Plain http to a host that is not this machine's loopback is not followed.
    const auto outside = outsideAddress();
    if (!outside)
        GTEST_SKIP() << "no address outside loopback to redirect to";
    TinyHttpServer elsewhere(QHostAddress::AnyIPv4, pngAnswer());
    ASSERT_TRUE(elsewhere.isListening());
    origin.setAnswer(
        redirectTo(QStringLiteral("http://%1:%2/moved.png").arg(outside->toString()).arg(elsewhere.port())));
    const auto refused = loadAndWait(loader, QUrl(QStringLiteral("http://127.0.0.1:%1/away.png").arg(origin.port())));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok());
    EXPECT_TRUE(elsewhere.heads.isEmpty()) << elsewhere.heads.value(0).constData();
}

// A screenful of rows asks for its pictures at once: the requests go out in the turns after, and a
// load cancelled before its request went out sends nothing, while one asked for again is sent once.
TEST_F(LoaderFixture, ABurstOfLoadsSendsWhatIsStillWantedOnce) {
    ImageLoader loader(options());
    TinyHttpServer host(QHostAddress::LocalHost, pngAnswer());
    ASSERT_TRUE(host.isListening());
    const auto url = [&](int n) { return QUrl(QStringLiteral("http://127.0.0.1:%1/p%2.png").arg(host.port()).arg(n)); };
    constexpr int kLoads = 12;
    std::vector<std::optional<ImageResult>> results(kLoads);
    std::vector<ImageLoadToken> tokens;
    for (int n = 0; n < kLoads; ++n)
        tokens.push_back(loader.load({url(n)}, [&results, n](const ImageResult& r) { results[size_t(n)] = r; }));
    tokens[3].cancel();
    tokens[7].cancel();
    tokens[7] = loader.load({url(7)}, [&results](const ImageResult& r) { results[7] = r; });

    ASSERT_TRUE(spinUntil([&] {
        return std::count_if(results.begin(), results.end(), [](const auto& r) { return r.has_value(); }) == kLoads - 1;
    }));
    for (int n = 0; n < kLoads; ++n) {
        SCOPED_TRACE(n);
        if (n == 3) {
            EXPECT_FALSE(results[size_t(n)].has_value());
            continue;
        }
        ASSERT_TRUE(results[size_t(n)].has_value());
        EXPECT_TRUE(results[size_t(n)]->ok());
    }
    EXPECT_EQ(host.heads.size(), kLoads - 1);
    for (const QByteArray& head : host.heads)
        EXPECT_FALSE(head.startsWith("GET /p3.png")) << head.constData();
}

// Held, the loader sends nothing: a picture in memory still comes at once, the others go out at the
// release, one cancelled meanwhile not at all.
TEST_F(LoaderFixture, HeldNetworkRequestsGoOutAtTheRelease) {
    ImageLoader loader(options());
    TinyHttpServer host(QHostAddress::LocalHost, pngAnswer());
    ASSERT_TRUE(host.isListening());
    const auto url = [&](int n) { return QUrl(QStringLiteral("http://127.0.0.1:%1/p%2.png").arg(host.port()).arg(n)); };
    const std::optional<ImageResult> shown = loadAndWait(loader, url(0));
    ASSERT_TRUE(shown && shown->ok());

    nuvra::platform::Hold held = loader.holdNetworkRequests();
    std::optional<ImageResult> inMemory, first, cancelled, second;
    const ImageLoadToken inMemoryToken = loader.load({url(0)}, [&](const ImageResult& r) { inMemory = r; });
    EXPECT_TRUE(inMemory && inMemory->ok()) << "a picture in memory is not held";
    const ImageLoadToken firstToken = loader.load({url(1)}, [&](const ImageResult& r) { first = r; });
    ImageLoadToken cancelledToken = loader.load({url(2)}, [&](const ImageResult& r) { cancelled = r; });
    const ImageLoadToken secondToken = loader.load({url(3)}, [&](const ImageResult& r) { second = r; });
    cancelledToken.cancel();
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(host.heads.size(), 1) << "nothing went out while held";
    EXPECT_FALSE(first || second);

    held.release();
    ASSERT_TRUE(spinUntil([&] { return first && second; }));
    EXPECT_TRUE(first->ok());
    EXPECT_TRUE(second->ok());
    EXPECT_FALSE(cancelled);
    QStringList asked;
    for (const QByteArray& head : host.heads)
        asked.append(QString::fromLatin1(head.left(head.indexOf(' ', 4))));
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"GET /p0.png", "GET /p1.png", "GET /p3.png"}));
}

// A secure picture asked for before the TLS backend's load on its worker has ended waits for it
// (the main thread would otherwise make that load itself); the pictures queued behind it wait too,
// and all of them go out once it has, a cancelled one not at all.
TEST_F(LoaderFixture, PicturesQueuedBehindTheTlsLoadGoOutOnceItEnds) {
    ImageLoader loader(options());
    TinyHttpServer host(QHostAddress::LocalHost, pngAnswer());
    ASSERT_TRUE(host.isListening());
    QUrl secure = media(QStringLiteral("photo-10x10.png"));
    secure.setScheme(QStringLiteral("https"));
    const auto plain = [&](int n) {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/p%2.png").arg(host.port()).arg(n));
    };
    std::optional<ImageResult> secureResult, first, second;
    ImageLoadToken secureToken = loader.load({secure}, [&](const ImageResult& r) { secureResult = r; });
    ImageLoadToken firstToken = loader.load({plain(1)}, [&](const ImageResult& r) { first = r; });
    ImageLoadToken cancelled = loader.load({plain(2)}, [&](const ImageResult& r) { second = r; });
    cancelled.cancel();

    ASSERT_TRUE(spinUntil([&] { return secureResult.has_value() && first.has_value(); }));
    EXPECT_FALSE(secureResult->ok()); // the service speaks plain HTTP
    EXPECT_TRUE(first->ok());
    EXPECT_TRUE(nuvra::platform::tlsWarmedUp());
    EXPECT_FALSE(second.has_value());
    ASSERT_EQ(host.heads.size(), 1u);
    EXPECT_TRUE(host.heads.front().startsWith("GET /p1.png")) << host.heads.front().constData();
}

// An animation's frames are decoded as it plays, each at the canvas's own size: one whose frames
// together would take more than the loader's bound comes as its first frame, however small it is
// on disk (these are a few kilobytes a frame).
TEST_F(LoaderFixture, AnAnimationTooLargeToPlayComesAsItsFirstFrame) {
    ImageLoader loader(options());
    struct Case {
        const char* name;
        bool plays;
    };
    const Case cases[] = {
        {"animated-300x200-8f.gif", true},
        {"animated-1000x1000-80f.gif", false}, // 320 MB of frames
        {"animated-2800x2800-30f.gif", false}, // 940 MB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRequest request{media(QString::fromLatin1(c.name))};
        request.maxPixelSize = QSize(200, 200);
        std::optional<ImageResult> result;
        ImageLoadToken token = loader.load(request, [&](const ImageResult& r) { result = r; });
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        ASSERT_TRUE(result->ok()) << result->error.toStdString();
        EXPECT_LE(result->pixmap.width(), 200);
        EXPECT_EQ(result->isAnimated(), c.plays);

        ImageView view;
        view.setImageUrl(request.url, request, &loader);
        EXPECT_EQ(view.isAnimating(), c.plays);
        EXPECT_FALSE(view.pixmap().isNull()) << "the first frame shows";
    }
}

// A view plays an animation one frame at a time, each decoded at the size the view shows it and
// dropped after; a hidden view's animation waits.
TEST_F(LoaderFixture, AnAnimationPlaysAtTheSizeShownAndKeepsNoFrames) {
    ImageLoader loader(options());
    ImageView view;
    view.setContentMode(ImageView::ContentMode::AspectFit);
    view.resize(120, 120);
    view.show();
    view.setImageUrl(media(QStringLiteral("animated-600x400-6f.gif")), {}, &loader);
    ASSERT_TRUE(spinUntil([&] { return view.isAnimating(); }));
    QMovie* movie = view.movie();
    EXPECT_EQ(movie->cacheMode(), QMovie::CacheNone);
    const auto inPixels = [&](QSize size) { return (QSizeF(size) * view.devicePixelRatioF()).toSize(); };
    EXPECT_EQ(movie->scaledSize(), inPixels(QSize(120, 80)));

    QSignalSpy frames(movie, &QMovie::frameChanged);
    ASSERT_TRUE(spinUntil([&] { return frames.size() > 8; })) << "it plays on past its last frame";
    EXPECT_EQ(movie->currentImage().size(), inPixels(QSize(120, 80)));
    EXPECT_EQ(view.pixmap().size(), QSize(600, 400)) << "the picture as loaded stays";

    view.resize(60, 60);
    frames.clear();
    ASSERT_TRUE(spinUntil([&] { return frames.size() >= 2; }));
    EXPECT_EQ(movie->currentImage().size(), inPixels(QSize(60, 40)));
    // Larger than the loader's first frame (its decoded size) it does not grow.
    view.resize(2000, 2000);
    EXPECT_EQ(movie->scaledSize(), QSize(600, 400));

    view.hide();
    EXPECT_EQ(movie->state(), QMovie::Paused);
    view.show();
    EXPECT_EQ(movie->state(), QMovie::Running);
}

namespace {} // namespace

// A picture's body stops at its kind's bound, whether its length is announced or only counted as it
// arrives, and an address refused so is not asked for again at that bound; a kind of a larger bound
// still takes it.
TEST_F(LoaderFixture, APictureBodyStopsAtItsKindsBoundAndIsNotAskedForAgain) {
    ImageLoader loader(options());
    const auto load = [&](const QUrl& url, ImageKind kind) {
        ImageRequest request{url};
        request.kind = kind;
        std::optional<ImageResult> result;
        ImageLoadToken token = loader.load(request, [&](const ImageResult& r) { result = r; });
        spinUntil([&] { return result.has_value(); });
        return result;
    };
    for (const QString& query : {QString(), QStringLiteral("unsized=1")}) {
        SCOPED_TRACE(query.toStdString());
        const QString name = query.isEmpty() ? QStringLiteral("heavy-6mb.jpg") : QStringLiteral("heavy-7mb.jpg");
        QUrl url = media(name);
        url.setQuery(query);
        const auto avatar = load(url, ImageKind::avatar);
        ASSERT_TRUE(avatar);
        EXPECT_FALSE(avatar->ok()) << "six megabytes are more than an avatar takes";
        EXPECT_EQ(avatar->error, QStringLiteral("Picture too large"));
        const auto again = load(url, ImageKind::avatar);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->ok());
        EXPECT_EQ(timesAsked(service, name), 1) << "a refused body is not fetched again";

        const auto photo = load(url, ImageKind::photo);
        ASSERT_TRUE(photo);
        EXPECT_TRUE(photo->ok()) << photo->error.toStdString();
        EXPECT_EQ(timesAsked(service, name), 2);
    }

    // A custom loader's bytes are held to the same bound.
    ImageLoader::Options small = options();
    small.maxPhotoBytes = 64;
    ImageLoader bounded(small);
    auto custom = std::make_shared<FixedBytesLoader>(twoFrameGif() + QByteArray(100, '\0'));
    ImageRequest request{QUrl(QStringLiteral("instagram://p/heavy"))};
    request.loader = custom;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<ImageResult> result;
        ImageLoadToken token = bounded.load(request, [&](const ImageResult& r) { result = r; });
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(result->ok());
    }
    EXPECT_EQ(custom->requested.size(), 1);
}

namespace {

// Answers every request with the head of a picture and then one byte of its body at a time, a
// byte every `everyMs`, for as long as the client stays; counts the body bytes it got out.
class DripServer : public QObject {
public:
    explicit DripServer(int everyMs) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this, everyMs] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, everyMs] {
                    socket->readAll();
                    if (socket->property("dripping").toBool())
                        return;
                    socket->setProperty("dripping", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n");
                    auto* drip = new QTimer(socket);
                    connect(drip, &QTimer::timeout, socket, [this, socket] {
                        socket->write("\x89", 1);
                        ++bodyBytesSent;
                    });
                    drip->start(everyMs);
                });
                connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    ++closedByClient;
                    socket->deleteLater();
                });
            }
        });
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path));
    }
    bool isListening() const { return server_.isListening(); }

    int bodyBytesSent = 0;
    int closedByClient = 0;

private:
    QTcpServer server_;
};

} // namespace

// A picture whose bytes trickle in, each soon enough for the transfer's own time-out, still ends
// at the deadline from its start: the loader closes the connection and the picture fails.
TEST_F(LoaderFixture, APictureThatTricklesInEndsAtItsDeadline) {
    DripServer drip(50);
    ASSERT_TRUE(drip.isListening());
    ImageLoader::Options bounded = options();
    bounded.deadlineMs = 1500;
    ImageLoader loader(bounded);
    QElapsedTimer since;
    since.start();
    const auto result = loadAndWait(loader, drip.url(QStringLiteral("drip.png")));
    ASSERT_TRUE(result) << "the picture was still loading " << since.elapsed() << " ms after its start";
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->error, QStringLiteral("The picture did not arrive within 1.5 seconds"));
    ASSERT_TRUE(spinUntil([&] { return drip.closedByClient == 1; })) << "the connection is still open";
    EXPECT_LT(drip.bodyBytesSent, 100) << "the body went on after the deadline";
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's shadow and quarantine add to what a body's buffers hold.
constexpr qint64 kRefusedAnswerHeldBound = 96LL * 1024 * 1024;
#else
constexpr qint64 kRefusedAnswerHeldBound = 32LL * 1024 * 1024;
#endif

// A picture host that answers 401 or 407 (asking for credentials) with a body of 400 MB, announced
// or without end: the picture fails as that answer at once, the connection is closed after a little
// of the body, and the process holds no more after it than a small bound. The network layer's own
// handling of these two answers takes their whole body in, unseen, before its caller can stop it.
TEST_F(LoaderFixture, AnAnswerThatIsNoSuccessStopsAtItsSmallBoundWhateverItsBody) {
    constexpr qint64 kMB = 1024 * 1024;
    MisbehavingMediaHost host;
    ASSERT_TRUE(host.isListening());
    const struct {
        const char* path;
        int status;
        qint64 announced;
    } cases[] = {
        {"/announced-401.jpg", 401, 400 * kMB},
        {"/endless-401.jpg", 401, -1},
        {"/announced-407.jpg", 407, 400 * kMB},
        {"/endless-407.jpg", 407, -1},
    };
    ImageLoader loader(options());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        host.serve(QString::fromLatin1(c.path), MisbehavingMediaHost::endless(c.announced, c.status));
        const int closedBefore = host.closedWhileSending;
        const qint64 sentBefore = host.bytesSent;
        const qint64 before = residentBytes();
        qint64 peak = before;
        std::optional<ImageResult> result;
        ImageLoadToken token =
            loader.load({host.url(QString::fromLatin1(c.path))}, [&](const ImageResult& r) { result = r; });
        const auto runsAway = [&] {
            peak = std::max(peak, residentBytes());
            return peak - before > 512 * kMB || host.bytesSent - sentBefore > 600 * kMB;
        };
        spinUntil([&] { return result.has_value() || runsAway(); }, 60000);
        ASSERT_TRUE(result) << "still loading; " << (peak - before) / kMB << " MB more held, "
                            << (host.bytesSent - sentBefore) / kMB << " MB sent";
        EXPECT_FALSE(result->ok());
        EXPECT_EQ(result->error, QStringLiteral("HTTP %1").arg(c.status));
        EXPECT_TRUE(spinUntil([&] { return host.closedWhileSending == closedBefore + 1; }))
            << "the app closed the connection";
        EXPECT_LT(host.bytesSent - sentBefore, 16 * kMB) << "what the connection's buffers hold, at most";
        EXPECT_LT(peak - before, kRefusedAnswerHeldBound) << "held while the body ran";
        EXPECT_LT(residentBytes() - before, kRefusedAnswerHeldBound) << "held after it";
    }
}
