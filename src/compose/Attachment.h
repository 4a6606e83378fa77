#pragma once

#include "model/StatusUpdateDraft.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace nuvra::compose {

using AttachmentType = model::AttachmentType;

enum class AttachmentStatus { ready, loading };

// One media item of a tweet or a message: a file of ours (or a GIF service's address) and, for a
// video, its preview in `url` and the video itself in `videoLocalUrl`.
struct Attachment {
    AttachmentStatus status = AttachmentStatus::ready;
    QUrl url;
    std::optional<QString> assetId;
    AttachmentType type = AttachmentType::image;
    std::optional<QUrl> videoLocalUrl;

    bool operator==(const Attachment&) const = default;

    model::DraftAttachment toDraft() const;
    // None when the draft's address is no usable URL.
    static std::optional<Attachment> fromDraft(const model::DraftAttachment& draft);
};

// Up to four pictures, or one GIF, or one video.
bool canAddAttachment(const QList<Attachment>& attachments);
// Whether `type` may join the list: a GIF or a video only into an empty one.
bool canAddAttachment(const QList<Attachment>& attachments, AttachmentType type);
bool anyLoading(const QList<Attachment>& attachments);

} // namespace nuvra::compose
