#pragma once

#include "api/JSON.h"
#include "model/HashtagEntity.h"
#include "model/MediaEntity.h"
#include "model/ModelObject.h"
#include "model/UrlEntity.h"
#include "model/User.h"
#include "model/UserMentionEntity.h"
#include "store/Results.h"
#include "store/Schema.h"

#include <QDateTime>

namespace nuvra::store {
class Realm;
}

namespace nuvra::model {

// One direct message of one signed-in account. Keyed by the pair (account, event id), so that two
// signed-in accounts writing to each other each keep their own copy with their own direction.
class DirectMessageEvent : public ModelObject {
public:
    struct Prop {
        enum : int {
            accountId,
            id,
            text,
            displayText,
            timestamp,
            incoming,
            read,
            userId,
            user,
            urlEntities,
            hashtagEntities,
            userMentionEntities,
            mediaEntities,
            accountEventKey
        };
    };
    static store::ClassRef classRef();
    // The primary key of a message: the account's id, "-" and the event id (both decimal texts).
    static QString primaryKeyFor(const QString& accountId, const QString& eventId);

    DirectMessageEvent() = default;
    explicit DirectMessageEvent(store::Object object) : ModelObject(std::move(object)) {}
    static DirectMessageEvent make();
    // One event of the service, fetched or sent by the given account; absent without a readable
    // "created_timestamp", an "id", or "message_create" with "sender_id" and "target"."recipient_id".
    // `user` and `read` are left to the caller.
    static std::optional<DirectMessageEvent> fromJson(const api::JSON& json, const QString& accountId);

    // Every stored message of the account, in no particular order, and newest first.
    static store::Results ofAccount(store::Realm& realm, const QString& accountId);
    static store::Results ofAccountNewestFirst(store::Realm& realm, const QString& accountId);
    // The account's unread messages.
    static store::Results unreadOfAccount(store::Realm& realm, const QString& accountId);
    // The account's conversation with one user, oldest first.
    static store::Results conversation(store::Realm& realm, const QString& accountId, const QString& userId);
    // The unread ones among `messages`; with `receivedOnly`, only those the other side sent.
    static store::Results unreadAmong(const store::Results& messages, bool receivedOnly);

    QString accountId() const { return ModelObject::text(Prop::accountId); }
    QString id() const { return ModelObject::text(Prop::id); }
    QString text() const { return ModelObject::text(Prop::text); }
    QString displayText() const { return ModelObject::text(Prop::displayText); }
    std::optional<QDateTime> timestamp() const { return optionalDate(Prop::timestamp); }
    bool incoming() const { return flag(Prop::incoming); }
    bool read() const { return flag(Prop::read); }
    // The conversation partner: the recipient of a message the account sent, else the sender.
    QString userId() const { return ModelObject::text(Prop::userId); }
    User user() const { return User(object_.link(Prop::user)); }
    ModelList<UrlEntity> urlEntities() const { return ModelList<UrlEntity>(object_.list(Prop::urlEntities)); }
    ModelList<HashtagEntity> hashtagEntities() const {
        return ModelList<HashtagEntity>(object_.list(Prop::hashtagEntities));
    }
    ModelList<UserMentionEntity> userMentionEntities() const {
        return ModelList<UserMentionEntity>(object_.list(Prop::userMentionEntities));
    }
    ModelList<MediaEntity> mediaEntities() const { return ModelList<MediaEntity>(object_.list(Prop::mediaEntities)); }
    QString accountEventKey() const { return ModelObject::text(Prop::accountEventKey); }

    // For diagnostics: the partner's screen name (the user id while no profile is linked), ": "
    // and the text.
    QString description() const;

    // Both also set the primary key; set them before the message is added.
    void setAccountId(const QString& value);
    void setId(const QString& value);
    void setText(const QString& value) { ModelObject::setText(Prop::text, value); }
    void setDisplayText(const QString& value) { ModelObject::setText(Prop::displayText, value); }
    void setTimestamp(const std::optional<QDateTime>& value) { setOptionalDate(Prop::timestamp, value); }
    void setIncoming(bool value) { setFlag(Prop::incoming, value); }
    void setRead(bool value) { setFlag(Prop::read, value); }
    void setUserId(const QString& value) { ModelObject::setText(Prop::userId, value); }
    void setUser(const User& value) { object_.setLink(Prop::user, value.object()); }

protected:
    using ModelObject::setText;
    using ModelObject::text;
};

// When an account's messages were last refreshed with success. Keyed by the account's id.
class DirectMessageUpdate : public ModelObject {
public:
    struct Prop {
        enum : int { accountId, lastUpdate };
    };
    static store::ClassRef classRef();

    DirectMessageUpdate() = default;
    explicit DirectMessageUpdate(store::Object object) : ModelObject(std::move(object)) {}
    static DirectMessageUpdate make();
    // The account's stored row, or a null one.
    static DirectMessageUpdate find(store::Realm& realm, const QString& accountId);

    QString accountId() const { return text(Prop::accountId); }
    std::optional<QDateTime> lastUpdate() const { return optionalDate(Prop::lastUpdate); }
    void setAccountId(const QString& value) { setText(Prop::accountId, value); }
    void setLastUpdate(const std::optional<QDateTime>& value) { setOptionalDate(Prop::lastUpdate, value); }
};

} // namespace nuvra::model
