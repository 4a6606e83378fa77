/*
 * Carries a direct message from its text and attachment to the service and then into the local
 * store. A per-send record travels through the asynchronous steps: upload if there is an
 * attachment, send, find the partner, store the event, and the paths meet in finish(), which
 * settles the stored unsent copy before the caller hears the outcome. The callbacks hold a
 * shared_ptr to the object, so it must already be owned by one when send() is called. The set of
 * keys being sent is shared by all instances and has no lock, so it belongs to the main thread.
 */
#include "messages/MessageUpdate.h"
#include "model/Announcements.h"

#include "app/EventAlertView.h"
#include "compose/MediaPreparation.h"
#include "model/DirectMessageEvent.h"
#include "model/UnsentDirectMessage.h"
#include "platform/BackgroundTasks.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/ThreadPools.h"
#include "store/Realm.h"

#include <QSet>

namespace nuvra::messages {

namespace {
// refusalText() names the recipient for this code alone; other errors get the general text.
constexpr int kRefusedRecipientCode = 150;

// The stored unsent messages whose send is under way, in this process.
QSet<QString>& sendingKeys() {
    // Built on first use and held in memory only, so after a restart no stored message counts as
    // being sent.
    static QSet<QString> keys;
    return keys;
}
} // namespace

// The state of one send. The callbacks share it by shared_ptr, so several sends can run at once on
// the same MessageUpdate without mixing their texts or completions.
struct MessageUpdate::Work {
    QString text;
    std::optional<compose::Attachment> attachment;
    std::optional<QString> unsentKey;
    Completion completion;
    platform::BackgroundTasks::Identifier task = platform::BackgroundTasks::kInvalid;
    std::optional<QString> exportedFile;
};

// The recipient is copied detached, so the copy does not depend on the screen's stored object. A
// null recipient becomes an empty User instead, which accepted() recognises with isNull().
MessageUpdate::MessageUpdate(QString accountId, std::shared_ptr<api::TwitterClient> client,
                             const model::User& recipient)
    : accountId_(std::move(accountId)),
      client_(std::move(client)),
      recipientId_(recipient.id()),
      recipientScreenName_(recipient.screenName()),
      recipient_(recipient.isNull() ? model::User() : model::User(recipient.object().detached())) {}

// The kind of error is tested before its code. Code 150 for the screen name "ann" gives "You
// cannot message @ann"; an error without a TwitterError, or with another code, gives "Cannot send
// message".
QString MessageUpdate::refusalText(const api::RequestError& error, const QString& recipientScreenName) {
    if (const api::TwitterError* twitterError = error.twitterError())
        if (twitterError->kind.type() == api::TwitterError::ErrorKind::Type::urlResponseError &&
            twitterError->kind.errorCode() == kRefusedRecipientCode)
            return QStringLiteral("You cannot message @") + recipientScreenName;
    return QStringLiteral("Cannot send message");
}

bool MessageUpdate::isSending(const QString& unsentKey) {
    return sendingKeys().contains(unsentKey);
}

void MessageUpdate::send(const QString& text, const std::optional<compose::Attachment>& attachment,
                         Completion completion, const std::optional<QString>& unsentKey) {
    platform::assertMainThread("MessageUpdate::send");
    auto work = std::make_shared<Work>();
    work->text = text;
    work->attachment = attachment;
    work->unsentKey = unsentKey;
    // Registered before any step that can end the send, because finish() removes the key and may
    // run within this very call when there is no client.
    if (unsentKey)
        sendingKeys().insert(*unsentKey);
    work->completion = std::move(completion);
    work->task = platform::BackgroundTasks::begin(QStringLiteral("direct-message-task"));
    // Here the completion runs before send() returns. The message is still kept as unsent, since
    // it goes through finish() like any other failure.
    if (!client_) {
        finish(work, Outcome::failed, QStringLiteral("Cannot send message"));
        return;
    }
    if (!attachment) {
        sendEvent(work, std::nullopt);
        return;
    }
    // self keeps this object alive until the upload answers, even if the screen lets go of it. The
    // type is copied because attachment is a reference that may no longer be valid by then.
    auto self = shared_from_this();
    const compose::AttachmentType type = attachment->type;
    compose::uploadAttachment(
        *attachment, compose::UploadCategories::message(), client_, platform::DispatchQueue::main(),
        [self, work, type](const compose::UploadOutcome& outcome) {
            // A video that cannot be exported answers on the export's thread.
            platform::runOnMain([self, work, type, outcome] {
                work->exportedFile = outcome.exportedFile;
                if (outcome.mediaId) {
                    self->sendEvent(work, outcome.mediaId);
                    return;
                }
                const QString what = type == compose::AttachmentType::video ? QStringLiteral("the video")
                                     : type == compose::AttachmentType::gif ? QStringLiteral("the GIF")
                                                                            : QStringLiteral("the picture");
                qCWarning(lcMessages) << "message upload failed:"
                                      << (outcome.error ? outcome.error->description() : "");
                // The message itself was never sent, so this counts as failed whatever error the
                // upload met, and the text and attachment are kept for another try.
                self->finish(work, Outcome::failed, QStringLiteral("Cannot upload ") + what);
            });
        });
}

void MessageUpdate::sendEvent(const std::shared_ptr<Work>& work, const std::optional<QString>& mediaId) {
    auto self = shared_from_this();
    // client_ is not null here: send() ends early without one, and this step is reached only from
    // there.
    client_->sendDirectMessage(
        recipientId_, work->text, mediaId,
        [self, work](const api::JSON& reply, const api::HTTPResponse&) { self->accepted(work, reply); },
        [self, work](const api::RequestError& error) {
            qCWarning(lcMessages) << "message refused:" << error.description();
            const api::TwitterError* answer = error.twitterError();
            // Without an answer from the service the status is 0. So 403 gives refused, while 503
            // and 0 both give failed.
            const int status = answer ? answer->kind.status() : 0;
            self->finish(work, status >= 400 && status < 500 ? Outcome::refused : Outcome::failed,
                         refusalText(error, self->recipientScreenName_));
        });
}

// Looks for the partner to link in three places, cheapest first: the store, the copy taken in the
// constructor, and last a request to the service.
void MessageUpdate::accepted(const std::shared_ptr<Work>& work, const api::JSON& reply) {
    const api::JSON event = reply["event"];
    if (!reply.asObject() || !event.asObject()) {
        // The service took the message; the next refresh of the messages brings it.
        qCWarning(lcMessages) << "the sent message's reply carries no event";
        // Still sent: reporting a failure would make keepUnsent() store a message that has already
        // gone out, and sending it again would deliver it twice.
        finish(work, Outcome::sent, std::nullopt);
        return;
    }
    const store::RealmRef realm = store::Realm::openDefault();
    std::optional<model::User> user;
    if (realm) {
        // Brings this thread's view of the store up to date, so that a user stored by another
        // thread is found.
        realm->refresh();
        if (const model::User stored = model::User::find(*realm, recipientId_); !stored.isNull())
            user = model::User(stored.object().detached());
    }
    if (!user && !recipient_.isNull())
        user = model::User(recipient_.object().detached());
    if (user) {
        storeAndFinish(work, event, user);
        return;
    }
    auto self = shared_from_this();
    client_->fetchUser(
        recipientId_, true,
        [self, work, event](const api::JSON& json, const api::HTTPResponse&) {
            self->storeAndFinish(work, event, model::User::fromJson(json));
        },
        [self, work, event](const api::RequestError& error) {
            // The message went out: it is stored without its partner, whom a refresh links later.
            qCDebug(lcMessages) << "the recipient's profile failed:" << error.description();
            self->storeAndFinish(work, event, std::nullopt);
        });
}

void MessageUpdate::storeAndFinish(const std::shared_ptr<Work>& work, const api::JSON& json,
                                   const std::optional<model::User>& user) {
    std::optional<model::DirectMessageEvent> event = model::DirectMessageEvent::fromJson(json, accountId_);
    if (!event) {
        qCWarning(lcMessages) << "the sent message's event cannot be read";
        finish(work, Outcome::sent, std::nullopt);
        return;
    }
    if (user)
        event->setUser(*user);
    event->setRead(true);
    // The commit waits for the disk to flush it, milliseconds to tens of them on a busy disk: not in
    // a turn of the main thread, which hears of the stored event from the store's notification.
    auto self = shared_from_this();
    // The worker opens its own realm rather than using one from the main thread, and takes the
    // event by move.
    platform::startPoolWork(platform::QualityOfService::UserInitiated, [self, work, event = std::move(*event)] {
        if (const store::RealmRef realm = store::Realm::openDefault(); !realm) {
            qCWarning(lcMessages) << "the store cannot be opened for the sent message";
        } else {
            // A refresh may have stored the same event first: this copy replaces it.
            const store::MaybeError error =
                realm->safeWrite([&] { realm->add(event.object(), store::UpdatePolicy::Modified); });
            if (error)
                qCWarning(lcMessages) << "storing the sent message failed:" << error->message;
        }
        // Back on the main thread, as finish() touches the set of sending keys. It runs after the
        // write, so the sent event is stored before its unsent copy is removed, and also after a
        // failed write, since the message has gone out.
        platform::runOnMain([self, work] { self->finish(work, Outcome::sent, std::nullopt); });
    });
}

void MessageUpdate::finish(const std::shared_ptr<Work>& work, Outcome outcome,
                           const std::optional<QString>& bannerText) {
    // The key leaves the sending set before keepUnsent() writes, so code that reacts to that write
    // and asks isSending() already gets false.
    platform::BackgroundTasks::end(work->task);
    work->task = platform::BackgroundTasks::kInvalid;
    if (work->unsentKey)
        sendingKeys().remove(*work->unsentKey);
    const std::optional<QString> kept = keepUnsent(*work, outcome);
    // The completion is moved out before it is called, so it cannot run a second time and what it
    // captured is released afterwards.
    if (work->completion)
        std::exchange(work->completion, {})(outcome, kept);
    if (bannerText)
        model::Announcements::post(model::Announcements::kMessageError, {{QStringLiteral("text"), *bannerText}});
}

std::optional<QString> MessageUpdate::keepUnsent(const Work& work, Outcome outcome) const {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm) {
        qCWarning(lcMessages) << "the store cannot be opened for an unsent message";
        return std::nullopt;
    }
    realm->refresh();
    std::optional<QString> kept;
    const store::MaybeError error = realm->safeWrite([&] {
        // Null both when no key was given and when the record has been deleted during the send. A
        // failed send then falls through to the end and makes a new record.
        const model::UnsentDirectMessage stored =
            work.unsentKey ? model::UnsentDirectMessage::find(*realm, *work.unsentKey) : model::UnsentDirectMessage();
        if (outcome == Outcome::sent) {
            // Its attachment's file stays, as a sent message's does.
            if (!stored.isNull())
                static_cast<void>(model::UnsentDirectMessage::remove(stored, *realm));
            return;
        }
        if (!stored.isNull()) {
            // Only the time of failure changes: the stored text and attachment stay, and the
            // caller gets back the key it passed in.
            model::UnsentDirectMessage again = stored;
            again.setFailedAt(QDateTime::currentDateTimeUtc());
            kept = again.key();
            return;
        }
        const model::UnsentDirectMessage made = model::UnsentDirectMessage::make(
            accountId_, recipientId_, work.text,
            work.attachment ? std::optional<model::DraftAttachment>(work.attachment->toDraft()) : std::nullopt);
        kept = made.key();
        realm->add(made.object());
    });
    // The block may have set kept before the write failed, so it must not be returned: no record
    // would stand behind that key.
    if (error) {
        qCWarning(lcMessages) << "keeping the unsent message failed:" << error->message;
        return std::nullopt;
    }
    return kept;
}

} // namespace nuvra::messages
