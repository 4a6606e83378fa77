#include "compose/Attachment.h"

namespace nuvra::compose {

model::DraftAttachment Attachment::toDraft() const {
    return model::DraftAttachment::make(url, assetId, type, videoLocalUrl);
}

std::optional<Attachment> Attachment::fromDraft(const model::DraftAttachment& draft) {
    const QUrl url(draft.url());
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    Attachment attachment;
    attachment.url = url;
    attachment.assetId = draft.assetId();
    if (const auto video = draft.videoUrl()) {
        const QUrl videoUrl(*video);
        if (videoUrl.isValid() && !videoUrl.isEmpty())
            attachment.videoLocalUrl = videoUrl;
    }
    attachment.type =
        draft.isGif() ? AttachmentType::gif : (draft.isVideo() ? AttachmentType::video : AttachmentType::image);
    return attachment;
}

bool canAddAttachment(const QList<Attachment>& attachments) {
    if (attachments.size() >= 4)
        return false;
    for (const Attachment& attachment : attachments)
        if (attachment.type != AttachmentType::image)
            return false;
    return true;
}

bool canAddAttachment(const QList<Attachment>& attachments, AttachmentType type) {
    if (type != AttachmentType::image)
        return attachments.isEmpty();
    return canAddAttachment(attachments);
}

bool anyLoading(const QList<Attachment>& attachments) {
    for (const Attachment& attachment : attachments)
        if (attachment.status == AttachmentStatus::loading)
            return true;
    return false;
}

} // namespace nuvra::compose
