/*
 * Turns one attachment into an uploaded media id and reports through one completion, whatever the
 * route. Pictures and GIFs go straight to the client; a video passes through
 * exportVideoForUpload() first, and its upload starts from the export's callback. A video that
 * cannot be converted ends in the same kind of outcome as an upload the service refused, so
 * callers have one shape to handle.
 */
#include "compose/MediaPreparation.h"

#include "compose/VideoExport.h"

namespace nuvra::compose {

using api::TwitterClient;
using api::TwitterError;

UploadCategories UploadCategories::tweet() {
    return {TwitterClient::MediaCategory::tweetGif, TwitterClient::MediaCategory::tweetVideo};
}

UploadCategories UploadCategories::message() {
    return {TwitterClient::MediaCategory::messageGif, TwitterClient::MediaCategory::messageVideo};
}

namespace {

// The exported path goes into the success and the error outcome alike, because the caller has to
// remove that file in both cases.
void uploadFile(const QUrl& file, const QString& mediaType, std::optional<TwitterClient::MediaCategory> category,
                const std::shared_ptr<TwitterClient>& client, const platform::DispatchQueue& queue,
                std::optional<QString> exported, UploadCompletion completion) {
    client->uploadMediaFile(
        file, mediaType, category, queue,
        [completion, exported](const api::JSON& reply) {
            completion({reply["media_id_string"].asString(), std::nullopt, exported});
        },
        [completion, exported](const api::RequestError& error) {
            completion({std::nullopt, error, exported});
        });
}

} // namespace

void uploadAttachment(const Attachment& attachment, const UploadCategories& categories,
                      const std::shared_ptr<TwitterClient>& client, const platform::DispatchQueue& queue,
                      UploadCompletion completion) {
    switch (attachment.type) {
    case AttachmentType::image:
        uploadFile(attachment.url, QStringLiteral("image/*"), std::nullopt, client, queue, std::nullopt,
                   std::move(completion));
        return;
    case AttachmentType::gif:
        uploadFile(attachment.url, QStringLiteral("image/*"), categories.gif, client, queue, std::nullopt,
                   std::move(completion));
        return;
    case AttachmentType::video: break;
    }
    const auto cannotConvert = [completion](std::optional<QString> exported) {
        completion({std::nullopt,
                    api::RequestError(TwitterError(QStringLiteral("Cannot convert video"),
                                                   TwitterError::ErrorKind::mediaUploadFailed())),
                    exported});
    };
    // No export is started here, so the completion runs on the calling thread before
    // uploadAttachment() returns; the caller must be ready for it by then.
    if (!attachment.videoLocalUrl || !attachment.videoLocalUrl->isLocalFile()) {
        cannotConvert(std::nullopt);
        return;
    }
    // Captures by value: the export ends on another thread, when the references passed in may no
    // longer be valid.
    exportVideoForUpload(attachment.videoLocalUrl->toLocalFile(), [=](const VideoExportResult& result) {
        // Only a file the export made is reported. A video sent unchanged is the attachment's own
        // file, and naming it here would get it deleted when the post ends.
        const std::optional<QString> exported = result.temporary ? std::optional<QString>(result.file) : std::nullopt;
        if (result.file.isEmpty()) {
            cannotConvert(exported);
            return;
        }
        uploadFile(QUrl::fromLocalFile(result.file), QStringLiteral("video/mp4"), categories.video, client, queue,
                   exported, completion);
    });
}

} // namespace nuvra::compose
