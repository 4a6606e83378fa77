#include "kit/ImageLoader.h"

#include "kit/IdleSlice.h"
#include "kit/PictureDiskCache.h"
#include "platform/DispatchQueue.h"
#include "platform/HeapMemory.h"
#include "platform/HttpFetch.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/ThreadPools.h"
#include "platform/TlsWarmUp.h"
#include "platform/Guarded.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QElapsedTimer>

#include <algorithm>

namespace nuvra::kit {

// ---- token -------------------------------------------------------------------------------------

ImageLoadToken::ImageLoadToken(ImageLoader* loader, QString key, quint64 waiter)
    : loader_(loader), key_(std::move(key)), waiter_(waiter) {}

ImageLoadToken::ImageLoadToken(ImageLoadToken&& other) noexcept
    : loader_(std::move(other.loader_)), key_(std::move(other.key_)), waiter_(std::exchange(other.waiter_, 0)) {}

ImageLoadToken& ImageLoadToken::operator=(ImageLoadToken&& other) noexcept {
    if (this != &other) {
        cancel();
        loader_ = std::move(other.loader_);
        key_ = std::move(other.key_);
        waiter_ = std::exchange(other.waiter_, 0);
    }
    return *this;
}

ImageLoadToken::~ImageLoadToken() {
    cancel();
}

void ImageLoadToken::cancel() {
    if (waiter_ != 0 && loader_)
        loader_->cancelWaiter(key_, waiter_);
    waiter_ = 0;
    loader_.clear();
}

bool ImageLoadToken::isActive() const {
    return waiter_ != 0 && loader_ && loader_->hasWaiter(key_, waiter_);
}

// ---- loader ------------------------------------------------------------------------------------

namespace {

QString tooLargeError() {
    return QStringLiteral("Picture too large");
}

// The pictures dropped from memory go back to the system once this much has gone: decoded on the
// pool threads, their blocks are freed into those threads' heaps, which keep them otherwise.
constexpr qint64 kGiveBackAfterBytes = 16LL * 1024 * 1024;

} // namespace

ImageLoader::ImageLoader() : ImageLoader(Options{}) {}

ImageLoader::ImageLoader(const Options& options, QObject* parent)
    : QObject(parent), options_(options), memory_(options.memoryCacheBytes, options.unheldMemoryBytes) {
    diskFolder_ = options.diskCacheFolder;
    if (diskFolder_.isEmpty())
        diskFolder_ = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
    disk_ = std::make_shared<PictureDiskCache>(diskFolder_, options.diskCacheBytes);
}

ImageLoader::~ImageLoader() {
    auto jobs = std::exchange(jobs_, {});
    for (Job& job : jobs) {
        dropFetch(job);
        if (job.cancelFetch)
            job.cancelFetch();
    }
}

// Ends the job's fetch without its completion.
void ImageLoader::dropFetch(Job& job) {
    platform::HttpFetch* fetch = job.fetch;
    job.fetch.clear();
    delete fetch;
}

void ImageLoader::givePicturesBackAfter(qint64 droppedBytes) {
    droppedSinceGiveBack_ += droppedBytes;
    if (droppedSinceGiveBack_ < kGiveBackAfterBytes)
        return;
    droppedSinceGiveBack_ = 0;
    // A pass over the free blocks of every heap: off the main thread, which goes on meanwhile.
    platform::DispatchQueue::global(platform::QualityOfService::Background).async([] {
        platform::returnFreedMemory();
    });
}

void ImageLoader::dropUnshownPictures() {
    memory_.dropUnheld();
}

ImageLoader& ImageLoader::shared() {
    static ImageLoader* loader = [] {
        auto* created = new ImageLoader(Options{}, QCoreApplication::instance());
        return created;
    }();
    return *loader;
}

QString ImageLoader::cacheKey(const ImageRequest& request) {
    QString key = request.url.toString(QUrl::FullyEncoded);
    if (request.maxPixelSize.isValid())
        key += QStringLiteral("|%1x%2").arg(request.maxPixelSize.width()).arg(request.maxPixelSize.height());
    for (const auto& [name, value] : request.headers)
        key += QLatin1Char('|') + QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(value);
    if (request.loader)
        key += QStringLiteral("|loader@") + QString::number(quintptr(request.loader.get()), 16);
    return key;
}

QString ImageLoader::diskKey(const ImageRequest& request) {
    QString key = request.url.toString(QUrl::FullyEncoded);
    for (const auto& [name, value] : request.headers)
        key += QLatin1Char('|') + QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(value);
    return key;
}

qint64 ImageLoader::maxBodyBytes(ImageKind kind) const {
    switch (kind) {
    case ImageKind::avatar: return options_.maxAvatarBytes;
    case ImageKind::banner: return options_.maxBannerBytes;
    case ImageKind::photo: break;
    }
    return options_.maxPhotoBytes;
}

void ImageLoader::rememberTooLarge(const ImageRequest& request) {
    qint64& bound = tooLarge_[request.url.toString(QUrl::FullyEncoded)];
    bound = std::max(bound, maxBodyBytes(request.kind));
}

bool ImageLoader::knownTooLarge(const ImageRequest& request) const {
    const auto found = tooLarge_.constFind(request.url.toString(QUrl::FullyEncoded));
    return found != tooLarge_.constEnd() && maxBodyBytes(request.kind) <= *found;
}

std::optional<ImageResult> ImageLoader::cachedResult(const ImageRequest& request) {
    if (const ImageResult* cached = memory_.find(cacheKey(request))) {
        ImageResult result = *cached;
        result.fromMemoryCache = true;
        result.fromDiskCache = false;
        return result;
    }
    return std::nullopt;
}

void ImageLoader::clearMemoryCache() {
    memory_.clear();
}

void ImageLoader::registerLoader(const QString& name, std::shared_ptr<ImageDataLoader> loader) {
    namedLoaders_.insert(name, std::move(loader));
}

std::shared_ptr<ImageDataLoader> ImageLoader::loaderNamed(const QString& name) const {
    return namedLoaders_.value(name);
}

ImageLoadToken ImageLoader::load(const ImageRequest& request, ImageCompletion completion) {
    platform::assertMainThread("ImageLoader::load");
    QElapsedTimer turn;
    turn.start();
    const auto noteTurn =
        qScopeGuard([&] { stats_.longestTurnNs = std::max(stats_.longestTurnNs, turn.nsecsElapsed()); });
    if (auto cached = cachedResult(request)) {
        ++stats_.memoryHits;
        if (completion)
            completion(*cached);
        return {};
    }
    const QString key = cacheKey(request);
    const quint64 waiter = nextWaiter_++;
    auto existing = jobs_.find(key);
    if (existing != jobs_.end()) {
        existing->waiters.push_back({waiter, std::move(completion)});
        return ImageLoadToken(this, key, waiter);
    }
    ++stats_.fetches;
    Job job;
    job.request = request;
    job.waiters.push_back({waiter, std::move(completion)});
    jobs_.insert(key, std::move(job));
    startFetch(key);
    return ImageLoadToken(this, key, waiter);
}

std::vector<ImageLoader::Waiter>* ImageLoader::waitersBeingDelivered(const QString& key) const {
    for (const Delivery& delivery : delivering_)
        if (delivery.key == key)
            return delivery.waiters;
    return nullptr;
}

bool ImageLoader::hasWaiter(const QString& key, quint64 waiter) const {
    if (const auto* delivering = waitersBeingDelivered(key))
        return std::any_of(delivering->begin(), delivering->end(),
                           [&](const Waiter& w) { return w.id == waiter && w.completion; });
    const auto job = jobs_.constFind(key);
    if (job == jobs_.constEnd())
        return false;
    return std::any_of(job->waiters.begin(), job->waiters.end(), [&](const Waiter& w) { return w.id == waiter; });
}

void ImageLoader::cancelWaiter(const QString& key, quint64 waiter) {
    if (auto* delivering = waitersBeingDelivered(key)) {
        for (Waiter& w : *delivering)
            if (w.id == waiter && w.completion) {
                w.completion = nullptr;
                ++stats_.droppedResults;
            }
        return;
    }
    auto job = jobs_.find(key);
    if (job == jobs_.end())
        return;
    auto& waiters = job->waiters;
    const auto found = std::find_if(waiters.begin(), waiters.end(), [&](const Waiter& w) { return w.id == waiter; });
    if (found == waiters.end())
        return;
    waiters.erase(found);
    ++job->cancelledWaiters;
    if (!waiters.empty() || job->decoding)
        return; // a decode under way still finishes and fills the cache
    dropFetch(*job);
    if (job->cancelFetch)
        job->cancelFetch();
    stats_.droppedResults += job->cancelledWaiters;
    jobs_.erase(job);
    emit loadFinished(key, false);
}

void ImageLoader::startFetch(const QString& key) {
    Job& job = jobs_[key];
    const QUrl url = job.request.url;
    // A body already cut off at this bound would be cut off again: it is not asked for.
    if (knownTooLarge(job.request)) {
        failSoon(key, tooLargeError());
        return;
    }
    if (job.request.loader) {
        auto cancel = job.request.loader->fetch(
            url, platform::guarded(
                     this, [this, key](const QByteArray& data, const QString& error) { fetched(key, data, error); }));
        // A loader may answer from inside fetch(), and the job is then already finished and gone.
        if (const auto still = jobs_.find(key); still != jobs_.end())
            still->cancelFetch = std::move(cancel);
        return;
    }
    if (!platform::isAllowedNetworkAddress(url)) {
        // Finish on the next turn, as a network failure would, so callers see one behaviour.
        failSoon(key, QStringLiteral("Address not loadable: %1").arg(url.toDisplayString()));
        return;
    }
    // Sent from a turn of their own: the rows that ask for their pictures as they are shown (a
    // screenful at once when a page arrives) paint first, and a burst of requests, each a fair
    // piece of work for the network layer, is spread over a few turns.
    job.sendQueued = true;
    queuedSends_.push_back(key);
    scheduleSends();
}

void ImageLoader::scheduleSends() {
    if (!networkRequestsHeld() && !std::exchange(sendsScheduled_, true))
        QTimer::singleShot(0, this, &ImageLoader::sendQueued);
}

platform::Hold ImageLoader::holdNetworkRequests() {
    ++networkRequestHolds_;
    return platform::Hold([loader = QPointer<ImageLoader>(this)] {
        if (loader && --loader->networkRequestHolds_ == 0 && !loader->queuedSends_.empty())
            loader->scheduleSends();
    });
}

void ImageLoader::sendQueued() {
    constexpr qint64 kTurnNs = 1'000'000;
    QElapsedTimer turn;
    turn.start();
    const auto endTurn = qScopeGuard([&] {
        const qint64 spent = turn.nsecsElapsed();
        stats_.longestTurnNs = std::max(stats_.longestTurnNs, spent);
        idle_slice::charge(spent);
    });
    if (networkRequestsHeld()) {
        sendsScheduled_ = false; // the release schedules the queue again
        return;
    }
    bool sentAny = false;
    while (!queuedSends_.empty()) {
        const qint64 elapsed = turn.nsecsElapsed();
        if (sentAny && (elapsed > kTurnNs || !idle_slice::fits(elapsed))) {
            QTimer::singleShot(0, this, &ImageLoader::sendQueued);
            return;
        }
        // A job cancelled meanwhile is gone (or is a new job for the same key with its own entry).
        const auto job = jobs_.find(queuedSends_.front());
        if (job == jobs_.end() || !job->sendQueued) {
            queuedSends_.pop_front();
            continue;
        }
        // A picture kept on disk is read from there. Making a secure request would load the TLS
        // backend here, on the main thread, if its load on a worker has not ended yet: the queue
        // waits for that instead.
        const bool onDisk = disk_->contains(diskKey(job->request));
        if (!onDisk && job->request.url.scheme() == QLatin1String("https") && !platform::tlsWarmedUp()) {
            platform::afterTlsWarmUp(platform::guarded(this, [this] { sendQueued(); }));
            return;
        }
        const QString key = std::move(queuedSends_.front());
        queuedSends_.pop_front();
        job->sendQueued = false;
        if (onDisk)
            readDiskCache(key);
        else
            sendRequest(key);
        sentAny = true;
    }
    sendsScheduled_ = false;
}

void ImageLoader::failSoon(const QString& key, const QString& error) {
    platform::runOnMain(platform::guarded(this, [this, key, error] { fetched(key, {}, error); }));
}

void ImageLoader::sendRequest(const QString& key) {
    Job& job = jobs_[key];
    platform::HttpFetch::Options fetchOptions;
    fetchOptions.headers = job.request.headers;
    fetchOptions.bounds.maxBodyBytes = maxBodyBytes(job.request.kind);
    fetchOptions.bounds.idleTimeoutMs = options_.transferTimeoutMs;
    fetchOptions.bounds.deadlineMs = options_.deadlineMs;
    auto* fetch = new platform::HttpFetch(job.request.url, fetchOptions, this);
    job.fetch = fetch;
    fetch->start([this, key, fetch] { fetchEnded(key, fetch); });
}

void ImageLoader::fetchEnded(const QString& key, platform::HttpFetch* fetch) {
    using Failure = platform::HttpFetch::Failure;
    fetch->deleteLater();
    const auto found = jobs_.find(key);
    if (found == jobs_.end() || found->fetch != fetch)
        return;
    found->fetch.clear();
    const int status = fetch->statusCode();
    const QString httpStatus = QStringLiteral("HTTP %1").arg(status);
    switch (fetch->failure()) {
    case Failure::none: break;
    case Failure::deadline:
        fetched(key, {},
                QStringLiteral("The picture did not arrive within %1 seconds").arg(options_.deadlineMs / 1000.0));
        return;
    case Failure::tooLarge:
        // The body of an answer that is no success passed its small bound: it fails as that answer.
        if (status >= 300) {
            fetched(key, {}, httpStatus);
            return;
        }
        rememberTooLarge(found->request);
        fetched(key, {}, tooLargeError());
        return;
    case Failure::refusedRedirect:
        fetched(key, {}, QStringLiteral("Redirect not followed: %1").arg(fetch->refusedRedirect()->toDisplayString()));
        return;
    default: fetched(key, {}, fetch->errorString()); return;
    }
    if (status < 200 || status >= 300) {
        fetched(key, {}, httpStatus);
        return;
    }
    const bool storable = !fetch->rawHeader("cache-control").toLower().contains("no-store");
    fetched(key, fetch->takeBody(), QString(), storable);
}

// The body kept on disk is read and decoded on a worker; one that cannot be is dropped from the
// cache and fetched again.
void ImageLoader::readDiskCache(const QString& key) {
    Job& job = jobs_[key];
    job.decoding = true;
    job.fromDiskCache = true;
    const QSize cap = job.request.maxPixelSize.isValid() ? job.request.maxPixelSize : options_.maxDecodedSize;
    decodePool().start([queue = ready_, drain = platform::guarded(this, [this] { drainDecoded(); }), key, disk = disk_,
                        diskKey = diskKey(job.request), maxBytes = maxBodyBytes(job.request.kind), cap,
                        maxAnimationBytes = options_.maxAnimationBytes] {
        const std::optional<QByteArray> body = disk->read(diskKey, maxBytes);
        Decoded decoded = body ? decode(*body, cap, maxAnimationBytes) : Decoded{};
        decoded.diskMiss = !body || !decoded.error.isEmpty();
        deliverDecoded(queue, drain, key, std::move(decoded));
    });
}

void ImageLoader::fetched(const QString& key, const QByteArray& data, const QString& error, bool storeOnDisk) {
    auto job = jobs_.find(key);
    if (job == jobs_.end())
        return;
    job->cancelFetch = nullptr;
    QString failure = error;
    if (failure.isEmpty() && data.isEmpty())
        failure = QStringLiteral("Empty image data");
    // A custom loader hands its bytes over whole: they are held to the same bound.
    if (failure.isEmpty() && data.size() > maxBodyBytes(job->request.kind)) {
        rememberTooLarge(job->request);
        failure = tooLargeError();
    }
    if (!failure.isEmpty()) {
        Decoded failed;
        failed.error = failure;
        finish(key, std::move(failed));
        return;
    }
    job->decoding = true;
    const QSize cap = job->request.maxPixelSize.isValid() ? job->request.maxPixelSize : options_.maxDecodedSize;
    const qint64 maxAnimationBytes = options_.maxAnimationBytes;
    std::shared_ptr<PictureDiskCache> disk = storeOnDisk ? disk_ : nullptr;
    // Decoded on a worker, and kept on disk there once it decodes; the drain is checked against the
    // loader's life on the main thread.
    decodePool().start([queue = ready_, drain = platform::guarded(this, [this] { drainDecoded(); }), key, data, cap,
                        maxAnimationBytes, disk, diskKey = diskKey(job->request)] {
        Decoded decoded = decode(data, cap, maxAnimationBytes);
        if (disk && decoded.error.isEmpty())
            disk->store(diskKey, data);
        deliverDecoded(queue, drain, key, std::move(decoded));
    });
}

void ImageLoader::deliverDecoded(const std::shared_ptr<ReadyQueue>& queue, const std::function<void()>& drain,
                                 QString key, Decoded decoded) {
    bool schedule = false;
    {
        std::lock_guard lock(queue->mutex);
        queue->items.emplace_back(std::move(key), std::move(decoded));
        schedule = !std::exchange(queue->drainScheduled, true);
    }
    if (schedule)
        platform::runOnMain(drain);
}

void ImageLoader::drainDecoded() {
    constexpr qint64 kTurnNs = 2'000'000;
    QElapsedTimer turn;
    turn.start();
    for (;;) {
        std::pair<QString, Decoded> item;
        {
            std::lock_guard lock(ready_->mutex);
            if (ready_->items.empty()) {
                ready_->drainScheduled = false;
                return;
            }
            if (turn.nsecsElapsed() > kTurnNs) {
                // The rest waits for the next turn, after the events and timers queued meanwhile.
                QTimer::singleShot(0, this, &ImageLoader::drainDecoded);
                return;
            }
            item = std::move(ready_->items.front());
            ready_->items.pop_front();
        }
        finish(item.first, std::move(item.second));
        stats_.longestTurnNs = std::max(stats_.longestTurnNs, turn.nsecsElapsed());
    }
}

QThreadPool& ImageLoader::decodePool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        // Decoding waits on memory more than on cores, and each worker keeps an allocator arena of
        // its own: a small pool whatever the core count.
        created->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
        created->setExpiryTimeout(30000);
        platform::finishWithPoolWork(created);
        return created;
    }();
    return *pool;
}

ImageLoader::Decoded ImageLoader::decode(const QByteArray& data, QSize cap, qint64 maxAnimationBytes) {
    Decoded decoded;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const int frames = reader.supportsAnimation() ? reader.imageCount() : 0;
    const QSize size = reader.size();
    // Every frame of an animation is decoded at its own size as it plays, however small it is shown:
    // one whose frames together would pass the bound plays not at all (its first frame shows).
    const qint64 frameBytes = size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
    const bool animated = frames > 1 && frameBytes > 0 && frames <= maxAnimationBytes / frameBytes;
    if (size.isValid() && cap.isValid() && (size.width() > cap.width() || size.height() > cap.height()))
        reader.setScaledSize(size.scaled(cap, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        decoded.error = reader.errorString();
        return decoded;
    }
    // The formats the raster backend draws without converting, so the main thread only wraps.
    const QImage::Format wanted = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != wanted)
        image.convertTo(wanted);
    decoded.image = std::move(image);
    if (animated)
        decoded.animation = data;
    return decoded;
}

void ImageLoader::finish(const QString& key, Decoded decoded) {
    auto found = jobs_.find(key);
    if (found == jobs_.end())
        return;
    if (decoded.diskMiss) {
        disk_->remove(diskKey(found->request));
        found->decoding = false;
        found->fromDiskCache = false;
        if (!found->waiters.empty()) {
            sendRequest(key);
            return;
        }
        stats_.droppedResults += found->cancelledWaiters;
        jobs_.erase(found);
        emit loadFinished(key, false);
        return;
    }
    Job job = std::move(*found);
    jobs_.erase(found);
    ImageResult result;
    result.error = decoded.error;
    result.fromDiskCache = job.fromDiskCache;
    if (decoded.error.isEmpty()) {
        ++stats_.decoded;
        result.pixmap = QPixmap::fromImage(std::move(decoded.image), Qt::NoFormatConversion);
        result.animationData = std::move(decoded.animation);
        givePicturesBackAfter(memory_.insert(key, result));
    } else {
        qCDebug(lcPlatform) << "Image load failed:" << job.request.url.toDisplayString() << decoded.error;
    }
    stats_.droppedResults += job.cancelledWaiters;
    delivering_.push_back({key, &job.waiters});
    for (size_t i = 0; i < job.waiters.size(); ++i) {
        ImageCompletion completion = std::exchange(job.waiters[i].completion, nullptr);
        if (completion)
            completion(result);
    }
    delivering_.pop_back();
    emit loadFinished(key, result.ok());
}

} // namespace nuvra::kit
