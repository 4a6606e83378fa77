#include "kit/ImageLoader.h"

#include "kit/IdleSlice.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/ReplyDeadline.h"
#include "platform/ThreadPools.h"
#include "platform/TlsWarmUp.h"
#include "platform/Guarded.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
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

qint64 resultCost(const ImageResult& result) {
    // In kilobytes, so the cost fits QCache's int. An animation's encoded bytes stay with it.
    const QPixmap& pixmap = result.pixmap;
    return std::max<qint64>(1, (qint64(pixmap.width()) * pixmap.height() * 4 + result.animationData.size()) / 1024);
}

QString tooLargeError() {
    return QStringLiteral("Picture too large");
}

} // namespace

ImageLoader::ImageLoader() : ImageLoader(Options{}) {}

ImageLoader::ImageLoader(const Options& options, QObject* parent) : QObject(parent), options_(options) {
    memory_.setMaxCost(int(std::clamp<qint64>(options.memoryCacheBytes / 1024, 1, INT_MAX)));
    diskFolder_ = options.diskCacheFolder;
    if (diskFolder_.isEmpty())
        diskFolder_ = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

ImageLoader::~ImageLoader() {
    // Aborting a reply emits its finished signal at once: disconnected first, so no completion
    // runs and nothing touches jobs_ while they are being torn down.
    auto jobs = std::exchange(jobs_, {});
    for (Job& job : jobs) {
        if (job.reply) {
            job.reply->disconnect(this);
            job.reply->abort();
        }
        if (job.cancelFetch)
            job.cancelFetch();
    }
}

void ImageLoader::dropUnshownPictures() {
    for (const QString& key : memory_.keys()) {
        const ImageResult* result = memory_.object(key);
        if (result && result->pixmap.isDetached() &&
            (result->animationData.isEmpty() || result->animationData.isDetached()))
            memory_.remove(key);
    }
}

ImageLoader& ImageLoader::shared() {
    static ImageLoader* loader = [] {
        auto* created = new ImageLoader(Options{}, QCoreApplication::instance());
        return created;
    }();
    return *loader;
}

QNetworkAccessManager& ImageLoader::network() {
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        network_->setStrictTransportSecurityEnabled(true);
        auto* cache = new QNetworkDiskCache(network_);
        QDir().mkpath(diskFolder_);
        cache->setCacheDirectory(diskFolder_);
        cache->setMaximumCacheSize(options_.diskCacheBytes);
        network_->setCache(cache);
    }
    return *network_;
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
    if (ImageResult* cached = memory_.object(cacheKey(request))) {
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
    if (job->reply) {
        QNetworkReply* reply = job->reply;
        job->reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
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
    if (!networkRequestsHeld_ && !std::exchange(sendsScheduled_, true))
        QTimer::singleShot(0, this, &ImageLoader::sendQueued);
}

void ImageLoader::holdNetworkRequests() {
    networkRequestsHeld_ = true;
}

void ImageLoader::releaseNetworkRequests() {
    if (!std::exchange(networkRequestsHeld_, false) || queuedSends_.empty())
        return;
    scheduleSends();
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
    if (networkRequestsHeld_) {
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
        // Making a secure request would load the TLS backend here, on the main thread, if its
        // load on a worker has not ended yet: the queue waits for that instead.
        if (job->request.url.scheme() == QLatin1String("https") && !platform::tlsWarmedUp()) {
            platform::afterTlsWarmUp(platform::guarded(this, [this] { sendQueued(); }));
            return;
        }
        const QString key = std::move(queuedSends_.front());
        queuedSends_.pop_front();
        job->sendQueued = false;
        sendRequest(key, job->request.url);
        sentAny = true;
    }
    sendsScheduled_ = false;
}

void ImageLoader::failSoon(const QString& key, const QString& error) {
    platform::runOnMain(platform::guarded(this, [this, key, error] { fetched(key, {}, error); }));
}

namespace {

using platform::isAllowedRedirect;
using platform::kMaxRedirects;

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& url) {
        return url.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    };
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

} // namespace

// Redirects are followed here rather than by the network layer, which would carry the request's
// headers (a signed Authorization among them) to whatever host the redirect names.
void ImageLoader::sendRequest(const QString& key, const QUrl& url) {
    Job& job = jobs_[key];
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(options_.transferTimeoutMs);
    if (sameOrigin(url, job.request.url)) {
        for (const auto& [name, value] : job.request.headers)
            request.setRawHeader(name, value);
    }
    QNetworkReply* reply = network().get(request);
    job.reply = reply;
    if (!job.sent.isValid())
        job.sent.start();
    platform::endAtDeadline(reply,
                            std::chrono::milliseconds(std::max<qint64>(0, options_.deadlineMs - job.sent.elapsed())));
    // The announced length is checked when the head arrives and the bytes as they come, so a body
    // past the bound is cut off there rather than buffered to its end.
    const qint64 bound = maxBodyBytes(job.request.kind);
    const auto checkBody = [this, key, reply, bound](qint64 received) {
        bool announced = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
        if (received > bound || (announced && length > bound))
            refuseBody(key, reply);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [checkBody] { checkBody(0); });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [checkBody](qint64 received, qint64) { checkBody(received); });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] {
        reply->deleteLater();
        auto found = jobs_.find(key);
        if (found == jobs_.end() || found->reply != reply)
            return;
        found->reply.clear();
        found->fromDiskCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (platform::passedDeadline(reply)) {
            fetched(key, {},
                    QStringLiteral("The picture did not arrive within %1 seconds").arg(options_.deadlineMs / 1000.0));
        } else if (reply->error() != QNetworkReply::NoError) {
            fetched(key, {}, reply->errorString());
        } else if (status >= 300 && status < 400 && !target.isEmpty()) {
            const QUrl next = reply->url().resolved(target);
            if (++found->redirects > kMaxRedirects)
                fetched(key, {}, QStringLiteral("Too many redirects"));
            else if (!isAllowedRedirect(reply->url(), next))
                fetched(key, {}, QStringLiteral("Redirect not followed: %1").arg(next.toDisplayString()));
            else
                sendRequest(key, next);
        } else if (status >= 400) {
            fetched(key, {}, QStringLiteral("HTTP %1").arg(status));
        } else {
            fetched(key, reply->readAll(), QString());
        }
    });
}

void ImageLoader::refuseBody(const QString& key, QNetworkReply* reply) {
    const auto job = jobs_.find(key);
    if (job == jobs_.end() || job->reply != reply)
        return;
    job->reply.clear();
    rememberTooLarge(job->request);
    // Disconnected first: aborting emits finished at once.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    fetched(key, {}, tooLargeError());
}

void ImageLoader::fetched(const QString& key, const QByteArray& data, const QString& error) {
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
    // Decoded on a worker; the drain is checked against the loader's life on the main thread.
    decodePool().start(
        [queue = ready_, drain = platform::guarded(this, [this] { drainDecoded(); }), key, data, cap,
         maxAnimationBytes] { deliverDecoded(queue, drain, key, decode(data, cap, maxAnimationBytes)); });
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
    Job job = std::move(*found);
    jobs_.erase(found);
    ImageResult result;
    result.error = decoded.error;
    result.fromDiskCache = job.fromDiskCache;
    if (decoded.error.isEmpty()) {
        ++stats_.decoded;
        result.pixmap = QPixmap::fromImage(std::move(decoded.image), Qt::NoFormatConversion);
        result.animationData = std::move(decoded.animation);
        memory_.insert(key, new ImageResult(result), int(std::min<qint64>(resultCost(result), INT_MAX)));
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
