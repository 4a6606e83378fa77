#pragma once

#include "api/RequestError.h"
#include "api/TwitterClient.h"
#include "compose/Attachment.h"
#include "platform/DispatchQueue.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace nuvra::compose {

// The categories a GIF and a video are uploaded under: a tweet's or a direct message's.
struct UploadCategories {
    api::TwitterClient::MediaCategory gif;
    api::TwitterClient::MediaCategory video;
    static UploadCategories tweet();
    static UploadCategories message();
};

// How one upload ended: the media id, or the error (none when the service's last reply carried
// no id), and the exported video file it made, which the caller removes once the post has ended.
struct UploadOutcome {
    std::optional<QString> mediaId;
    std::optional<api::RequestError> error;
    std::optional<QString> exportedFile;
};
using UploadCompletion = std::function<void(const UploadOutcome& outcome)>;

// Turns one attachment into an uploaded media id: a picture or a GIF as its file ("image/*"), a
// video exported for upload first ("video/mp4"). The completion runs exactly once, on `queue`
// (or, for a video that cannot be exported, on the export's thread).
void uploadAttachment(const Attachment& attachment, const UploadCategories& categories,
                      const std::shared_ptr<api::TwitterClient>& client, const platform::DispatchQueue& queue,
                      UploadCompletion completion);

} // namespace nuvra::compose
