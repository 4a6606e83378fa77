#include "model/StatusUpdateDraft.h"

#include "model/AttachmentFolder.h"
#include "model/CheckedClass.h"
#include "platform/LogCategories.h"
#include "store/Realm.h"

#include <QFile>
#include <QFileInfo>

namespace nuvra::model {

using store::Ownership;
using store::Property;

store::ClassRef DraftAttachment::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(QStringLiteral("DraftAttachment"),
                            {Property::text(QStringLiteral("url")), Property::optionalText(QStringLiteral("assetId")),
                             Property::optionalText(QStringLiteral("videoUrl")),
                             Property::boolean(QStringLiteral("isGif")), Property::boolean(QStringLiteral("isVideo"))}),
        {"url", "assetId", "videoUrl", "isGif", "isVideo"});
    return kRef;
}

DraftAttachment DraftAttachment::make() {
    return DraftAttachment(store::Object(classRef()));
}

DraftAttachment DraftAttachment::make(const QUrl& url, const std::optional<QString>& assetId, AttachmentType type,
                                      const std::optional<QUrl>& videoLocalUrl) {
    DraftAttachment attachment = make();
    attachment.setUrl(url.toString(QUrl::FullyEncoded));
    attachment.setAssetId(assetId);
    if (videoLocalUrl)
        attachment.setVideoUrl(videoLocalUrl->toString(QUrl::FullyEncoded));
    attachment.setIsGif(type == AttachmentType::gif);
    attachment.setIsVideo(type == AttachmentType::video);
    return attachment;
}

store::ClassRef StatusUpdateDraft::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            QStringLiteral("StatusUpdateDraft"),
            {Property::optionalDate(QStringLiteral("createdAt")), Property::text(QStringLiteral("accountId")),
             Property::text(QStringLiteral("text")),
             Property::link(QStringLiteral("inReplyTo"), QStringLiteral("Status"), Ownership::Owned),
             Property::link(QStringLiteral("quoting"), QStringLiteral("Status"), Ownership::Owned),
             Property::list(QStringLiteral("media"), QStringLiteral("DraftAttachment"), Ownership::Owned),
             Property::valueList(QStringLiteral("excludeRecipients"), store::PropertyType::Text)}),
        {"createdAt", "accountId", "text", "inReplyTo", "quoting", "media", "excludeRecipients"});
    return kRef;
}

StatusUpdateDraft StatusUpdateDraft::make() {
    Status::classRef();
    DraftAttachment::classRef();
    return StatusUpdateDraft(store::Object(classRef()));
}

StatusUpdateDraft StatusUpdateDraft::make(const QString& accountId, const QString& text, const Status& inReplyTo,
                                          const Status& quoting, const QList<DraftAttachment>& attachments,
                                          const std::optional<QStringList>& excludeRecipients) {
    StatusUpdateDraft draft = make();
    draft.setOptionalDate(Prop::createdAt, QDateTime::currentDateTimeUtc());
    draft.setText(Prop::accountId, accountId);
    draft.setText(Prop::text, text);
    if (!inReplyTo.isNull())
        draft.object_.setLink(Prop::inReplyTo, inReplyTo.object().detached());
    if (!quoting.isNull())
        draft.object_.setLink(Prop::quoting, quoting.object().detached());
    ModelList<DraftAttachment> media = draft.media();
    for (const DraftAttachment& attachment : attachments)
        media.append(attachment);
    if (excludeRecipients) {
        store::List ids = draft.object_.list(Prop::excludeRecipients);
        for (const QString& id : *excludeRecipients)
            ids.append(QVariant(id));
    }
    return draft;
}

QStringList StatusUpdateDraft::excludeRecipients() const {
    QStringList ids;
    const store::List list = object_.list(Prop::excludeRecipients);
    for (const QVariant& value : list.values())
        ids.append(value.toString());
    return ids;
}

StatusUpdateDraft StatusUpdateDraft::find(store::Realm& realm, const QString& accountId, const QDateTime& createdAt) {
    return StatusUpdateDraft(realm.objects(QStringLiteral("StatusUpdateDraft"))
                                 .filter(QStringLiteral("accountId == %@ AND createdAt == %@"), {accountId, createdAt})
                                 .first());
}

store::Results StatusUpdateDraft::ofAccount(store::Realm& realm, const QString& accountId,
                                            const std::optional<QDateTime>& leaveOut) {
    const store::Results drafts = realm.objects(QStringLiteral("StatusUpdateDraft"));
    return (leaveOut ? drafts.filter(QStringLiteral("accountId = %@ AND createdAt != %@"), {accountId, *leaveOut})
                     : drafts.filter(QStringLiteral("accountId = %@"), {accountId}))
        .sorted(QStringLiteral("createdAt"), false);
}

QStringList StatusUpdateDraft::remove(const StatusUpdateDraft& draft, store::Realm& realm) {
    QStringList files;
    for (const DraftAttachment& attachment : draft.media()) {
        const QUrl url(attachment.url(), QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile())
            files.append(url.toLocalFile());
    }
    // The reply and quote copies, the attachments and the draft go together.
    realm.removeCascading(draft.object());
    return files;
}

void StatusUpdateDraft::deleteAttachmentFiles(const QStringList& paths) {
    const QString filesFolder = attachmentsFolder();
    for (const QString& path : paths) {
        if (!isInsideFolder(path, filesFolder)) {
            if (QFileInfo::exists(path))
                qCWarning(lcModel) << "a draft's attachment outside the attachments folder is left in place";
            continue;
        }
        QFile::remove(path);
    }
}

} // namespace nuvra::model
