/*
 * Makes, finds and deletes the stored records of direct messages that could not be sent. make()
 * returns an object that is not yet in the store, while the other functions work on the realm they
 * are given. Deleting removes the rows but leaves the attachment's file on disk and hands its path
 * to the caller.
 */
#include "model/UnsentDirectMessage.h"

#include "model/CheckedClass.h"
#include "store/Realm.h"

#include <QUrl>
#include <QUuid>

namespace nuvra::model {

using store::Ownership;
using store::Property;

// The argument after the property list makes "key" the primary key, which find() relies on to
// fetch a row directly.
store::ClassRef UnsentDirectMessage::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            QStringLiteral("UnsentDirectMessage"),
            {Property::text(QStringLiteral("key")), Property::text(QStringLiteral("accountId")),
             Property::text(QStringLiteral("userId")), Property::optionalDate(QStringLiteral("createdAt")),
             Property::optionalDate(QStringLiteral("failedAt")), Property::text(QStringLiteral("text")),
             Property::link(QStringLiteral("attachment"), QStringLiteral("DraftAttachment"), Ownership::Owned)},
            QStringLiteral("key")),
        {"key", "accountId", "userId", "createdAt", "failedAt", "text", "attachment"});
    return kRef;
}

UnsentDirectMessage UnsentDirectMessage::make(const QString& accountId, const QString& userId, const QString& text,
                                              const std::optional<DraftAttachment>& attachment) {
    // Declares the attachment's class before an object whose schema links to it is created.
    DraftAttachment::classRef();
    UnsentDirectMessage message{store::Object(classRef())};
    // Read once so that both times are equal in a new message. A later setFailedAt moves only
    // failedAt, so a message that fails again keeps its place in ofConversation, which sorts by
    // createdAt.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    message.setText(Prop::key, QUuid::createUuid().toString(QUuid::WithoutBraces));
    message.setText(Prop::accountId, accountId);
    message.setText(Prop::userId, userId);
    message.setOptionalDate(Prop::createdAt, now);
    message.setOptionalDate(Prop::failedAt, now);
    message.setText(Prop::text, text);
    if (attachment)
        message.object_.setLink(Prop::attachment, attachment->object());
    return message;
}

UnsentDirectMessage UnsentDirectMessage::find(store::Realm& realm, const QString& key) {
    return UnsentDirectMessage(realm.object(classRef()->name(), key));
}

store::Results UnsentDirectMessage::ofConversation(store::Realm& realm, const QString& accountId,
                                                   const QString& userId) {
    return realm.objects(classRef()->name())
        .filter(QStringLiteral("accountId = %@ AND userId = %@"), {accountId, userId})
        .sorted(QStringLiteral("createdAt"), true);
}

QStringList UnsentDirectMessage::remove(const UnsentDirectMessage& message, store::Realm& realm) {
    QStringList files;
    // The path must be read before removeCascading, because the attachment is owned by the message
    // and is deleted with it.
    if (const DraftAttachment attachment = message.attachment(); !attachment.isNull()) {
        const QUrl url(attachment.url(), QUrl::StrictMode);
        // A url that is malformed or not a local file adds nothing, so the returned list holds one
        // path at most and is empty for a message without an attachment.
        if (url.isValid() && url.isLocalFile())
            files.append(url.toLocalFile());
    }
    realm.removeCascading(message.object());
    return files;
}

} // namespace nuvra::model
