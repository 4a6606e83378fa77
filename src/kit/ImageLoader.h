#pragma once

#include "kit/DecodedPictures.h"
#include "kit/ImageRequest.h"
#include "platform/Hold.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <deque>
#include <functional>
#include <mutex>

class QThreadPool;

namespace nuvra::platform {
class HttpFetch;
}

namespace nuvra::kit {

class PictureDiskCache;

class ImageLoader;

// One caller's interest in a load. Destroying or cancelling it means the caller's completion is
// never called, so a late image cannot land on a cell that shows something else by then.
class ImageLoadToken {
public:
    ImageLoadToken() = default;
    ImageLoadToken(ImageLoadToken&& other) noexcept;
    ImageLoadToken& operator=(ImageLoadToken&& other) noexcept;
    ImageLoadToken(const ImageLoadToken&) = delete;
    ImageLoadToken& operator=(const ImageLoadToken&) = delete;
    ~ImageLoadToken();

    void cancel();
    bool isActive() const;

private:
    friend class ImageLoader;
    ImageLoadToken(ImageLoader* loader, QString key, quint64 waiter);
    QPointer<ImageLoader> loader_;
    QString key_;
    quint64 waiter_ = 0;
};

// Loads images: a bounded memory cache of decoded pixmaps (see DecodedPictures), a
// bounded disk cache of the bodies fetched (PictureDiskCache, in the XDG cache folder), bytes from
// the network (platform::HttpFetch: http and https only, TLS errors fail, plain HTTP only to
// loopback hosts, redirects only to https or the same loopback host, a request's headers only to its
// own host) or from a custom loader, and decoding to QImage on a worker thread with the decoded size
// capped; pixmaps are made on the main thread. Loads of the same image share one fetch. A body
// larger than its kind's bound (announced or counted as it arrives) is cut off and fails, and that
// address is not asked for again by a request of that bound or a smaller one while the loader lives;
// the body of an answer that is no success is cut off at a small bound, whatever its status, and
// the picture fails. A fetch ends at a deadline from its start (deadlineMs), however its bytes
// trickle in. An animation whose frames, decoded at its own size, would pass maxAnimationBytes is
// delivered as a still (its first frame). Main thread only.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    struct Options {
        qint64 memoryCacheBytes = 160LL * 1024 * 1024;
        // Of those, the pictures no view holds (rows and tiles scrolled away): about the last
        // screens' of a column of media, so that scrolling back finds them at once.
        qint64 unheldMemoryBytes = 8LL * 1024 * 1024;
        qint64 diskCacheBytes = 256LL * 1024 * 1024;
        QString diskCacheFolder; // empty: "images" in the application's XDG cache folder
        QSize maxDecodedSize{2048, 2048};
        int transferTimeoutMs = 30000; // a fetch that moves no data for this long fails
        // A fetch not ended this long after its request went out fails, its redirects included:
        // a body that trickles in holds its connection no longer.
        int deadlineMs = 60000;
        // The largest body taken for each kind of picture.
        qint64 maxPhotoBytes = 30LL * 1024 * 1024;
        qint64 maxAvatarBytes = 4LL * 1024 * 1024;
        qint64 maxBannerBytes = 10LL * 1024 * 1024;
        // Width x height x 4 x frames: above it an animation is shown as its first frame.
        qint64 maxAnimationBytes = 256LL * 1024 * 1024;
    };

    ImageLoader();
    explicit ImageLoader(const Options& options, QObject* parent = nullptr);
    ~ImageLoader() override;

    static ImageLoader& shared();
    // Forgets the decoded pictures in memory that no view holds any more (a closed screen's): they
    // come back from the disk cache when asked for again.
    void dropUnshownPictures();

    // Calls completion once with the result, unless the token is cancelled first. An image in the
    // memory cache is delivered before load() returns (and the token is then inactive).
    [[nodiscard]] ImageLoadToken load(const ImageRequest& request, ImageCompletion completion);

    // The memory-cached result for a request, if any.
    std::optional<ImageResult> cachedResult(const ImageRequest& request);
    void clearMemoryCache();
    // The decoded pictures in memory, and those of them no view holds.
    DecodedPictures::Usage memoryUsage() const { return memory_.usage(); }

    // Custom loaders known by name, for requests whose issuer cannot hold the loader itself.
    void registerLoader(const QString& name, std::shared_ptr<ImageDataLoader> loader);
    std::shared_ptr<ImageDataLoader> loaderNamed(const QString& name) const;

    QString diskCacheFolder() const { return diskFolder_; }

    // While a hold lives, requests to the network wait in their queue, and go out at the last
    // hold's release in the order they came (the launch holds them until its window's first frame,
    // which no picture from the network could reach in time). Pictures in memory and custom
    // loaders are not held.
    platform::Hold holdNetworkRequests();
    bool networkRequestsHeld() const { return networkRequestHolds_ > 0; }

    struct Stats {
        int fetches = 0; // loads that went past the memory cache
        int memoryHits = 0;
        int decoded = 0;
        int droppedResults = 0;   // completions not called because their caller had cancelled
        qint64 longestTurnNs = 0; // the longest the loader held the main thread at one time
    };
    const Stats& stats() const { return stats_; }

    static QString cacheKey(const ImageRequest& request);
    // The disk cache's key: the request's address and headers (the body is the same at any size).
    static QString diskKey(const ImageRequest& request);
    qint64 maxBodyBytes(ImageKind kind) const;

signals:
    // A fetch and decode ended (with or without anyone still waiting for it).
    void loadFinished(const QString& key, bool ok);

private:
    friend class ImageLoadToken;
    struct Waiter {
        quint64 id;
        ImageCompletion completion;
    };
    struct Job {
        ImageRequest request;
        std::vector<Waiter> waiters;
        QPointer<platform::HttpFetch> fetch;
        std::function<void()> cancelFetch;
        bool decoding = false; // or reading the disk cache
        int cancelledWaiters = 0;
        bool fromDiskCache = false;
        bool sendQueued = false; // waiting in queuedSends_ for its request to go out
    };
    struct Decoded {
        QImage image;
        QByteArray animation;
        QString error;
        bool diskMiss = false; // the disk cache's body could not be read or decoded
    };

    void cancelWaiter(const QString& key, quint64 waiter);
    bool hasWaiter(const QString& key, quint64 waiter) const;
    void startFetch(const QString& key);
    void sendRequest(const QString& key);
    void fetchEnded(const QString& key, platform::HttpFetch* fetch);
    void readDiskCache(const QString& key);
    static void dropFetch(Job& job);
    void sendQueued();
    void scheduleSends();
    void failSoon(const QString& key, const QString& error);
    // storeOnDisk: the bytes go to the disk cache once they decode.
    void fetched(const QString& key, const QByteArray& data, const QString& error, bool storeOnDisk = false);
    void rememberTooLarge(const ImageRequest& request);
    bool knownTooLarge(const ImageRequest& request) const;
    void finish(const QString& key, Decoded decoded);
    // Counts what memory dropped, and has the heaps give it back now and then.
    void givePicturesBackAfter(qint64 droppedBytes);
    // Decoded images wait here for the main thread, which takes them in turns of a few
    // milliseconds so a burst of finished decodes never holds it for long.
    struct ReadyQueue {
        std::mutex mutex;
        std::deque<std::pair<QString, Decoded>> items;
        bool drainScheduled = false;
    };
    static void deliverDecoded(const std::shared_ptr<ReadyQueue>& queue, const std::function<void()>& drain,
                               QString key, Decoded decoded);
    void drainDecoded();
    std::shared_ptr<ReadyQueue> ready_ = std::make_shared<ReadyQueue>();
    static Decoded decode(const QByteArray& data, QSize cap, qint64 maxAnimationBytes);
    // Decoding threads: one fewer than the cores, so the main thread keeps one.
    static QThreadPool& decodePool();

    Options options_;
    QString diskFolder_;
    std::shared_ptr<PictureDiskCache> disk_;
    DecodedPictures memory_;
    qint64 droppedSinceGiveBack_ = 0;
    QHash<QString, Job> jobs_;
    std::deque<QString> queuedSends_;
    bool sendsScheduled_ = false;
    int networkRequestHolds_ = 0;
    QHash<QString, std::shared_ptr<ImageDataLoader>> namedLoaders_;
    // Addresses whose body passed a bound, with the largest bound it passed.
    QHash<QString, qint64> tooLarge_;
    quint64 nextWaiter_ = 1;
    // The waiters being called back right now, so a cancel during delivery still holds. A completion
    // can start a load that finishes at once, so deliveries nest: innermost last.
    struct Delivery {
        QString key;
        std::vector<Waiter>* waiters;
    };
    std::vector<Delivery> delivering_;
    std::vector<Waiter>* waitersBeingDelivered(const QString& key) const;
    Stats stats_;
};

} // namespace nuvra::kit
