#pragma once

#include "model/ModelObject.h"
#include "model/StatusUpdateDraft.h"
#include "store/Results.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace nuvra::store {
class Realm;
}

namespace nuvra::model {

// A direct message whose send failed, kept with its text and its one attachment until it is sent
// or the user deletes it, so that it stays in its conversation across leaving it and a restart.
// Keyed by a random key made with it; `failedAt` changes with every failed send of it, which
// tells the conversations that show it that it failed again.
class UnsentDirectMessage : public ModelObject {
public:
    struct Prop {
        enum : int { key, accountId, userId, createdAt, failedAt, text, attachment };
    };
    static store::ClassRef classRef();

    UnsentDirectMessage() = default;
    explicit UnsentDirectMessage(store::Object object) : ModelObject(std::move(object)) {}
    // A new unmanaged message to `userId` of the account, made and failed now.
    static UnsentDirectMessage make(const QString& accountId, const QString& userId, const QString& text,
                                    const std::optional<DraftAttachment>& attachment);

    QString key() const { return ModelObject::text(Prop::key); }
    QString accountId() const { return ModelObject::text(Prop::accountId); }
    QString userId() const { return ModelObject::text(Prop::userId); }
    std::optional<QDateTime> createdAt() const { return optionalDate(Prop::createdAt); }
    std::optional<QDateTime> failedAt() const { return optionalDate(Prop::failedAt); }
    QString text() const { return ModelObject::text(Prop::text); }
    DraftAttachment attachment() const { return DraftAttachment(object_.link(Prop::attachment)); }
    void setFailedAt(const QDateTime& value) { setOptionalDate(Prop::failedAt, value); }

    // The stored message of that key; null when none is.
    static UnsentDirectMessage find(store::Realm& realm, const QString& key);
    // The account's unsent messages to one user, oldest first.
    static store::Results ofConversation(store::Realm& realm, const QString& accountId, const QString& userId);

    // Deletes a stored message with its attachment inside the caller's write; returns the local
    // file of the attachment, for StatusUpdateDraft::deleteAttachmentFiles once the write has
    // committed, when the message is dropped for good.
    [[nodiscard]] static QStringList remove(const UnsentDirectMessage& message, store::Realm& realm);

protected:
    using ModelObject::text;
};

} // namespace nuvra::model
