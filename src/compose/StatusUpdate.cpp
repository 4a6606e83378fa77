/*
 * Carries one post from its attachments to an announced result. post() starts the uploads side by
 * side, and each completion fills its own slot in a shared Work; when the group empties,
 * uploadsEnded() collects the ids on the main queue and sends the status. Both endings pass
 * through finish(), which removes exported files and ends the background task: directly after a
 * success, or by way of fail(), which keeps a draft first.
 */
#include "compose/StatusUpdate.h"
#include "model/Announcements.h"

#include "api/FailureMessage.h"
#include "app/EventAlertView.h"
#include "compose/MediaPreparation.h"
#include "model/AccountClient.h"
#include "model/StatusUpdateDraft.h"
#include "platform/BackgroundTasks.h"
#include "platform/DispatchGroup.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "store/Realm.h"

#include <QFile>
#include <QMutex>

namespace nuvra::compose {

// The state one post shares between its uploads' completions.
struct StatusUpdate::Work {
    // Guards outcomes while uploads may still be running; once the group has emptied, the list is
    // read without it.
    QMutex mutex;
    QList<UploadOutcome> outcomes; // one per attachment, in attachment order
    platform::DispatchGroup group;
    platform::BackgroundTasks::Identifier task = platform::BackgroundTasks::kInvalid;
};

std::shared_ptr<StatusUpdate> StatusUpdate::make(const model::Account& account, const QString& text,
                                                 const QList<Attachment>& media, const model::Status& inReplyTo,
                                                 const std::optional<QStringList>& excludeRecipients,
                                                 const model::Status& quoting) {
    // The constructor is private, so std::make_shared cannot call it. The object must still be
    // owned by a shared_ptr, or shared_from_this() in post() would throw.
    std::shared_ptr<StatusUpdate> update(new StatusUpdate);
    update->accountId_ = account.id();
    update->client_ = model::accountClient(account);
    update->text_ = text;
    update->media_ = media;
    // A null status leaves the reply id unset, which also switches off autoPopulateReplyMetadata
    // in postOptions().
    if (!inReplyTo.isNull()) {
        update->inReplyToId_ = inReplyTo.id();
        update->inReplyTo_ = model::Status(inReplyTo.object().detached());
    }
    update->excludeRecipients_ = excludeRecipients;
    if (!quoting.isNull()) {
        update->quotingUrl_ = QUrl(quoting.webLink());
        update->quoting_ = model::Status(quoting.object().detached());
    }
    return update;
}

api::PostStatusOptions StatusUpdate::postOptions(const QStringList& mediaIds) const {
    api::PostStatusOptions options;
    options.status = text_;
    options.inReplyToStatusId = inReplyToId_;
    options.autoPopulateReplyMetadata = inReplyToId_.has_value();
    options.excludeReplyUserIds = excludeRecipients_;
    options.mediaIds = mediaIds;
    options.attachmentUrl = quotingUrl_;
    return options;
}

void StatusUpdate::post() {
    platform::assertMainThread("StatusUpdate::post");
    auto work = std::make_shared<Work>();
    work->task = platform::BackgroundTasks::begin(QStringLiteral("tweet-task"));
    // Sized before any upload starts, so that outcomes[i] exists whichever completion comes first.
    // An untouched slot has no media id and would count as a failed upload.
    work->outcomes.resize(media_.size());
    // Nothing has been started yet, so fail() runs at once: the draft is saved and the task ended
    // before post() returns.
    if (!client_) {
        fail(work, QObject::tr("the account cannot sign in"), std::nullopt);
        return;
    }
    auto self = shared_from_this();
    const platform::DispatchQueue queue = platform::DispatchQueue::global(platform::QualityOfService::UserInitiated);
    for (qsizetype i = 0; i < media_.size(); ++i) {
        // Entered before the upload begins, since uploadAttachment() may call back before it
        // returns, as it does for a video without a local file; leave() would then come before its
        // enter().
        work->group.enter();
        uploadAttachment(media_[i], UploadCategories::tweet(), client_, queue, [work, i](const UploadOutcome& outcome) {
            {
                // Completions may run side by side on the shared list, so the write is locked. It
                // must also come before leave(), because the last leave() lets uploadsEnded() read
                // the outcomes.
                QMutexLocker lock(&work->mutex);
                work->outcomes[i] = outcome;
            }
            work->group.leave();
        });
    }
    // This closure keeps the update alive while the uploads run; their completions hold only the
    // Work.
    work->group.notify(platform::DispatchQueue::main(), [self, work] { self->uploadsEnded(work); });
}

void StatusUpdate::uploadsEnded(const std::shared_ptr<Work>& work) {
    QStringList mediaIds;
    // One missing id stops the whole post, and the first in attachment order is named, even if a
    // later one failed sooner. A picture's number is its place among all attachments: a GIF
    // followed by a picture that fails gives "picture 2".
    for (qsizetype i = 0; i < work->outcomes.size(); ++i) {
        const UploadOutcome& outcome = work->outcomes[i];
        if (!outcome.mediaId) {
            const QString what = media_[i].type == AttachmentType::video ? QObject::tr("the video")
                                 : media_[i].type == AttachmentType::gif ? QObject::tr("the GIF")
                                                                         : QObject::tr("picture %1").arg(i + 1);
            fail(work, QObject::tr("uploading %1 failed").arg(what), outcome.error);
            return;
        }
        mediaIds.append(*outcome.mediaId);
    }
    auto self = shared_from_this();
    client_->postStatus(
        postOptions(mediaIds),
        [self, work](const api::JSON& reply) {
            // A reply that cannot be read as a status still counts as posted; the announcement
            // then has no "status" entry.
            QVariantMap info;
            if (const auto status = model::Status::fromJson(reply, self->accountId_))
                info.insert(QStringLiteral("status"), QVariant::fromValue(*status));
            self->finish(work);
            model::Announcements::post(model::Announcements::kStatusPosted, info);
        },
        [self, work](const api::RequestError& error) { self->fail(work, api::failureMessage(error), error); });
}

void StatusUpdate::fail(const std::shared_ptr<Work>& work, const QString& step,
                        const std::optional<api::RequestError>& error) {
    qCWarning(lcCompose) << "post failed:" << step << (error ? error->description() : QString());
    saveDraft();
    finish(work);
    QVariantMap info{{QStringLiteral("failure"), step}};
    // Listeners get "error" only when the failure holds a TwitterError. Otherwise they have the
    // step alone, as when there is no client or an upload's reply had no id.
    if (error && error->twitterError())
        info.insert(QStringLiteral("error"), app::EventBannerListener::errorValue(*error->twitterError()));
    model::Announcements::post(model::Announcements::kStatusUpdateError, info);
}

void StatusUpdate::finish(const std::shared_ptr<Work>& work) {
    // An upload that failed may have left an exported file too, so outcomes without a media id are
    // looked at as well.
    for (const UploadOutcome& outcome : work->outcomes)
        if (outcome.exportedFile)
            QFile::remove(*outcome.exportedFile);
    platform::BackgroundTasks::end(work->task);
}

// A store that cannot be opened or written does not stop fail(), which still goes on to clean up
// and announce the error.
void StatusUpdate::saveDraft() const {
    store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return;
    QList<model::DraftAttachment> attachments;
    for (const Attachment& attachment : media_)
        attachments.append(attachment.toDraft());
    const model::StatusUpdateDraft draft =
        model::StatusUpdateDraft::make(accountId_, text_, inReplyTo_, quoting_, attachments, excludeRecipients_);
    if (const auto error = realm->safeWrite([&] { realm->add(draft.object()); }))
        qCWarning(lcCompose) << "cannot keep the failed post as a draft";
}

} // namespace nuvra::compose
