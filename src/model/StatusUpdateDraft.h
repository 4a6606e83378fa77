#pragma once

#include "model/ModelObject.h"
#include "model/Status.h"
#include "store/Results.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

namespace nuvra::store {
class Realm;
}

namespace nuvra::model {

// The kind of a composer attachment.
enum class AttachmentType { image, gif, video };

// One attachment of a draft: the addresses of its files and its kind. A picture has both flags
// false; a video keeps its thumbnail in url and its file in videoUrl.
class DraftAttachment : public ModelObject {
public:
    struct Prop {
        enum : int { url, assetId, videoUrl, isGif, isVideo };
    };
    static store::ClassRef classRef();

    DraftAttachment() = default;
    explicit DraftAttachment(store::Object object) : ModelObject(std::move(object)) {}
    static DraftAttachment make();
    // From a composer attachment's address, photo-library id, kind and local video file.
    static DraftAttachment make(const QUrl& url, const std::optional<QString>& assetId, AttachmentType type,
                                const std::optional<QUrl>& videoLocalUrl);

    QString url() const { return text(Prop::url); }
    std::optional<QString> assetId() const { return optionalText(Prop::assetId); }
    std::optional<QString> videoUrl() const { return optionalText(Prop::videoUrl); }
    bool isGif() const { return flag(Prop::isGif); }
    bool isVideo() const { return flag(Prop::isVideo); }

    void setUrl(const QString& value) { setText(Prop::url, value); }
    void setAssetId(const std::optional<QString>& value) { setOptionalText(Prop::assetId, value); }
    void setVideoUrl(const std::optional<QString>& value) { setOptionalText(Prop::videoUrl, value); }
    void setIsGif(bool value) { setFlag(Prop::isGif, value); }
    void setIsVideo(bool value) { setFlag(Prop::isVideo, value); }
};

// A tweet the user put aside in the composer. The replied-to and quoted tweets are the draft's own
// deep copies: trimming or deleting the originals leaves the draft whole.
class StatusUpdateDraft : public ModelObject {
public:
    struct Prop {
        enum : int { createdAt, accountId, text, inReplyTo, quoting, media, excludeRecipients };
    };
    static store::ClassRef classRef();

    StatusUpdateDraft() = default;
    explicit StatusUpdateDraft(store::Object object) : ModelObject(std::move(object)) {}
    static StatusUpdateDraft make();
    // A new unmanaged draft, stamped now, with detached copies of the reply target and the quoted
    // tweet. The composer adds it in one write.
    static StatusUpdateDraft make(const QString& accountId, const QString& text, const Status& inReplyTo,
                                  const Status& quoting, const QList<DraftAttachment>& attachments,
                                  const std::optional<QStringList>& excludeRecipients);

    std::optional<QDateTime> createdAt() const { return optionalDate(Prop::createdAt); }
    QString accountId() const { return ModelObject::text(Prop::accountId); }
    QString text() const { return ModelObject::text(Prop::text); }
    Status inReplyTo() const { return Status(object_.link(Prop::inReplyTo)); }
    Status quoting() const { return Status(object_.link(Prop::quoting)); }
    ModelList<DraftAttachment> media() const { return ModelList<DraftAttachment>(object_.list(Prop::media)); }
    QStringList excludeRecipients() const;
    void setCreatedAt(const QDateTime& value) { setOptionalDate(Prop::createdAt, value); }

    // The stored draft of the account made at that moment (to the millisecond); null when none is.
    static StatusUpdateDraft find(store::Realm& realm, const QString& accountId, const QDateTime& createdAt);
    // The account's stored drafts, newest first, without the one made at `leaveOut` when given.
    static store::Results ofAccount(store::Realm& realm, const QString& accountId,
                                    const std::optional<QDateTime>& leaveOut = std::nullopt);

    // Deletes a stored draft inside the caller's write on `realm`: its reply and quote copies with
    // everything they hold, its attachments and the draft itself. Returns the local files of its
    // attachments (a video's own file is not among them) and deletes none of them: a write that
    // fails or is cancelled keeps the draft, which still needs its files. The caller hands them to
    // deleteAttachmentFiles once the write has committed.
    [[nodiscard]] static QStringList remove(const StatusUpdateDraft& draft, store::Realm& realm);
    // Deletes the files `remove` returned, only those inside attachmentsFolder().
    static void deleteAttachmentFiles(const QStringList& paths);

protected:
    using ModelObject::text;
};

} // namespace nuvra::model
