/*
 * Uploads media to Twitter in chunks. A file is read whole and handed to uploadMedia, which sends
 * INIT; the reply carries the media id, and a MediaUpload object then drives the rest from one
 * reply to the next. Nothing else owns that object: the closures of the pending request or timer
 * keep it alive, and it goes away once none is left. The upload ends in the success callback with
 * the last reply, or in the failure callback.
 */
#include "api/ApiSettings.h"
#include "api/Endpoints.h"
#include "api/TwitterClient.h"

#include <QFile>

#include <chrono>

namespace nuvra::api {

namespace {

// A poll that asks for no wait still counts, so a service that keeps answering "in_progress" with
// zero waits cannot keep an upload alive for ever.
constexpr int kMaxStatusPolls = 600;

// Failures that MediaUpload finds in a reply carry this kind, whereas errors of the requests
// themselves are passed on unchanged.
TwitterError mediaUploadFailed(const QString& message) {
    return TwitterError(message, TwitterError::ErrorKind::mediaUploadFailed());
}

// Images, and uploads with no category, count as finished once FINALIZE is answered; videos and
// GIFs must be polled first.
bool needsProcessing(std::optional<TwitterClient::MediaCategory> category) {
    using C = TwitterClient::MediaCategory;
    return category && (*category == C::tweetVideo || *category == C::tweetGif || *category == C::messageVideo ||
                        *category == C::messageGif);
}

// The rest of one chunked upload once INIT has been answered: one APPEND at a time in index order
// (each sent from the reply of the one before, so no thread waits), FINALIZE, and a bounded STATUS
// poll for media the service processes. Every closure runs on the caller's queue.
class MediaUpload : public std::enable_shared_from_this<MediaUpload> {
public:
    // The object must be owned by a shared_ptr before handleInit runs, since send calls
    // shared_from_this, which throws without an owner. Holding the client by shared_ptr keeps it
    // alive until the upload ends.
    MediaUpload(std::shared_ptr<TwitterClient> client, QByteArray data, QString fileName,
                std::optional<TwitterClient::MediaCategory> category, platform::DispatchQueue queue,
                TwitterClient::JSONSuccess success, TwitterClient::Failure failure)
        : client_(std::move(client)),
          data_(std::move(data)),
          fileName_(std::move(fileName)),
          category_(category),
          queue_(std::move(queue)),
          success_(std::move(success)),
          failure_(std::move(failure)) {}

    // Continues an upload whose INIT has been answered.
    void handleInit(const JSON& reply) {
        const auto mediaId = reply["media_id_string"].asString();
        if (!mediaId) {
            fail(mediaUploadFailed(QStringLiteral("Cannot retrieve media id after INIT command")));
            return;
        }
        // Must be stored before the first chunk goes out, as each later command sends it.
        mediaId_ = *mediaId;
        appendChunk(0);
    }

private:
    // The method also picks the endpoint: GET goes to the status endpoint, anything else to the
    // upload endpoint. A request error ends in fail, with no retry at this level.
    void send(HTTPMethodType method, const Parameters& parameters, std::function<void(const JSON&)> next) {
        const Endpoint& endpoint =
            method == HTTPMethodType::GET ? Endpoints::kMediaUploadStatus : Endpoints::kMediaUpload;
        client_->sendJSONRequest(
            QString::fromLatin1(endpoint.pathTemplate), endpoint.base, method, parameters, queue_,
            [next = std::move(next)](const JSON& reply, const HTTPResponse&) { next(reply); },
            [self = shared_from_this()](const RequestError& error) { self->fail(error); });
    }

    void appendChunk(qsizetype index) {
        // With a chunk size of 1000, 2500 bytes go out as segments 0, 1 and 2 of 1000, 1000 and
        // 500 bytes; index 3 gives offset 3000, past the end, so the upload is finalized. Exactly
        // 2000 bytes stop at index 2 with no empty segment, and empty data goes straight to
        // FINALIZE.
        const qsizetype offset = index * TwitterClient::kMediaChunkSize;
        if (offset >= data_.size()) {
            finalize();
            return;
        }
        const Parameters parameters{{QStringLiteral("command"), QStringLiteral("APPEND")},
                                    {QStringLiteral("media_id"), mediaId_},
                                    {QStringLiteral("segment_index"), QString::number(index)},
                                    {QStringLiteral("media"), data_.mid(offset, TwitterClient::kMediaChunkSize)},
                                    {QStringLiteral("media_name"), fileName_}};
        send(HTTPMethodType::POST, parameters,
             [self = shared_from_this(), index](const JSON&) { self->appendChunk(index + 1); });
    }

    void finalize() {
        const Parameters parameters{{QStringLiteral("command"), QStringLiteral("FINALIZE")},
                                    {QStringLiteral("media_id"), mediaId_}};
        // The first STATUS request follows at once, without a wait. Without processing, the
        // FINALIZE reply itself is what the caller receives.
        send(HTTPMethodType::POST, parameters, [self = shared_from_this()](const JSON& reply) {
            if (needsProcessing(self->category_))
                self->requestStatus();
            else
                self->succeed(reply);
        });
    }

    void requestStatus() {
        const Parameters parameters{{QStringLiteral("command"), QStringLiteral("STATUS")},
                                    {QStringLiteral("media_id"), mediaId_}};
        send(HTTPMethodType::GET, parameters,
             [self = shared_from_this()](const JSON& reply) { self->handleStatus(reply); });
    }

    void handleStatus(const JSON& reply) {
        const JSON info = reply["processing_info"];
        const auto state = info["state"].asString();
        // A reply without a processing_info object or a textual state counts as a failure. Any
        // state other than "failed" and "succeeded" is taken as still in progress and leads to
        // another poll.
        if (info.kind() != JSON::Kind::Object || !state || *state == QLatin1String("failed")) {
            fail(mediaUploadFailed(QStringLiteral("Cannot upload media")));
            return;
        }
        if (*state == QLatin1String("succeeded")) {
            succeed(reply);
            return;
        }
        // A missing wait counts as one second and a negative one as zero.
        const double wait = qMax(0.0, info["check_after_secs"].asDouble().value_or(1.0));
        const ApiSettings settings = ApiSettings::current();
        waited_ += wait;
        // The new wait is added before the test, so a wait that would pass the limit is never
        // started. With a limit of 10 and waits of 5 seconds, totals of 5 and 10 go on and 15
        // fails.
        if (waited_ > settings.mediaStatusTotalWait || ++polls_ > kMaxStatusPolls) {
            fail(mediaUploadFailed(QStringLiteral("Cannot upload media")));
            return;
        }
        // The scale changes the real delay but not waited_: a wait of 1.5 with a scale of 0.5
        // sleeps 750 ms and still counts as 1.5 seconds.
        const auto delay = std::chrono::milliseconds(qint64(wait * settings.mediaStatusDelayScale * 1000.0));
        queue_.asyncAfter(delay, [self = shared_from_this()] { self->requestStatus(); });
    }

    void succeed(const JSON& reply) {
        // Callers may leave a callback empty, and calling an empty std::function would throw.
        if (success_)
            success_(reply);
    }

    void fail(const RequestError& error) {
        if (failure_)
            failure_(error);
    }

    std::shared_ptr<TwitterClient> client_;
    QByteArray data_;
    QString fileName_;
    std::optional<TwitterClient::MediaCategory> category_;
    platform::DispatchQueue queue_;
    TwitterClient::JSONSuccess success_;
    TwitterClient::Failure failure_;
    QString mediaId_;
    double waited_ = 0;
    int polls_ = 0;
};

// A new category needs a row here, or its raw value comes back as a null string.
constexpr std::pair<TwitterClient::MediaCategory, const char*> kCategoryValues[] = {
    {TwitterClient::MediaCategory::messageImage, "dm_image"},
    {TwitterClient::MediaCategory::messageGif, "dm_gif"},
    {TwitterClient::MediaCategory::messageVideo, "dm_video"},
    {TwitterClient::MediaCategory::tweetVideo, "tweet_video"},
    {TwitterClient::MediaCategory::tweetImage, "tweet_image"},
    {TwitterClient::MediaCategory::tweetGif, "tweet_gif"},
};

} // namespace

QString TwitterClient::mediaCategoryRawValue(MediaCategory category) {
    for (const auto& [value, raw] : kCategoryValues)
        if (value == category)
            return QString::fromLatin1(raw);
    return {};
}

void TwitterClient::uploadMediaFile(const QUrl& fileUrl, const QString& mediaType,
                                    std::optional<MediaCategory> category, const platform::DispatchQueue& queue,
                                    JSONSuccess success, Failure failure) {
    QFile file(fileUrl.toLocalFile());
    // This failure is reported directly on the calling thread, before the method returns, and not
    // through the queue.
    if (!fileUrl.isLocalFile() || !file.open(QIODevice::ReadOnly)) {
        if (failure)
            failure(TwitterError(QStringLiteral("Cannot read content of file ") + fileUrl.toString(QUrl::FullyEncoded),
                                 TwitterError::ErrorKind::invalidMediaUrl()));
        return;
    }
    uploadMedia(file.readAll(), fileUrl.fileName(), mediaType, category, queue, std::move(success), std::move(failure));
}

void TwitterClient::uploadMedia(const QByteArray& data, const QString& name, const QString& mediaType,
                                std::optional<MediaCategory> category, const platform::DispatchQueue& queue,
                                JSONSuccess success, Failure failure) {
    initMediaUpload(
        data, mediaType, category, queue,
        [self = shared_from_this(), data, name, category, queue, success, failure](const JSON& reply) {
            self->handleMediaInitResponse(reply, data, name, category, queue, success, failure);
        },
        failure);
}

void TwitterClient::initMediaUpload(const QByteArray& data, const QString& mediaType,
                                    std::optional<MediaCategory> category, const platform::DispatchQueue& queue,
                                    JSONSuccess continuation, Failure failure) {
    Parameters parameters{{QStringLiteral("command"), QStringLiteral("INIT")},
                          {QStringLiteral("total_bytes"), qint64(data.size())},
                          {QStringLiteral("media_type"), mediaType}};
    if (category)
        parameters.insert(QStringLiteral("media_category"), mediaCategoryRawValue(*category));
    sendJSONRequest(
        QString::fromLatin1(Endpoints::kMediaUpload.pathTemplate), Endpoints::kMediaUpload.base, HTTPMethodType::POST,
        parameters, queue,
        [continuation = std::move(continuation)](const JSON& reply, const HTTPResponse&) {
            if (continuation)
                continuation(reply);
        },
        std::move(failure));
}

void TwitterClient::handleMediaInitResponse(const JSON& reply, const QByteArray& data, const QString& name,
                                            std::optional<MediaCategory> category, const platform::DispatchQueue& queue,
                                            JSONSuccess success, Failure failure) {
    // The temporary pointer is gone after this statement; from then on the closures of the first
    // request hold the upload.
    std::make_shared<MediaUpload>(shared_from_this(), data, name, category, queue, std::move(success),
                                  std::move(failure))
        ->handleInit(reply);
}

} // namespace nuvra::api
