/*
 * Declares the stored classes for direct messages and their refresh times, turns service events
 * into messages, and holds the queries over them. `fromJson` checks the required fields, settles
 * direction and partner, then builds the shown text and the entities that belong to it. It returns
 * an object that is not yet in a store; linking the user, setting the read flag and adding the
 * message are up to the caller. The queries take the realm or an earlier result and only narrow or
 * sort it.
 */
#include "model/DirectMessageEvent.h"

#include "model/EntityPlacement.h"
#include "model/JsonRead.h"
#include "model/LinkMediaHosts.h"
#include "model/CheckedClass.h"
#include "model/StatusEntity.h"
#include "model/TextPositions.h"
#include "platform/LogCategories.h"
#include "store/Realm.h"

namespace nuvra::model {

using store::Ownership;
using store::Property;

// The properties stand in the order of the `Prop` enum, whose values the accessors use as indices,
// and the name list at the end repeats that order. A new property has to go into all three at the
// same place. The entity lists are owned by the message, while `user` is a plain link. The static
// is built on the first call and shared afterwards.
store::ClassRef DirectMessageEvent::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            QStringLiteral("DirectMessageEvent"),
            {Property::text(QStringLiteral("accountId")), Property::text(QStringLiteral("id")),
             Property::text(QStringLiteral("text")), Property::text(QStringLiteral("displayText")),
             Property::optionalDate(QStringLiteral("timestamp")), Property::boolean(QStringLiteral("incoming")),
             Property::boolean(QStringLiteral("read")), Property::text(QStringLiteral("userId")),
             Property::link(QStringLiteral("user"), QStringLiteral("User")),
             Property::list(QStringLiteral("urlEntities"), QStringLiteral("UrlEntity"), Ownership::Owned),
             Property::list(QStringLiteral("hashtagEntities"), QStringLiteral("HashtagEntity"), Ownership::Owned),
             Property::list(QStringLiteral("userMentionEntities"), QStringLiteral("UserMentionEntity"),
                            Ownership::Owned),
             Property::list(QStringLiteral("mediaEntities"), QStringLiteral("MediaEntity"), Ownership::Owned),
             Property::text(QStringLiteral("accountEventKey"))},
            QStringLiteral("accountEventKey")),
        {"accountId", "id", "text", "displayText", "timestamp", "incoming", "read", "userId", "user", "urlEntities",
         "hashtagEntities", "userMentionEntities", "mediaEntities", "accountEventKey"});
    return kRef;
}

// Account "12" and event "34" give "12-34". Decimal ids contain no "-", so two different pairs
// cannot produce the same key.
QString DirectMessageEvent::primaryKeyFor(const QString& accountId, const QString& eventId) {
    return accountId + QLatin1Char('-') + eventId;
}

DirectMessageEvent DirectMessageEvent::make() {
    // The schema names its linked classes only as text. These calls, whose results are dropped,
    // get the classes declared before a message is created.
    User::classRef();
    MediaEntity::classRef();
    DirectMessageEvent message{store::Object(classRef())};
    // Both ids are still empty, so the key starts as "-" and matches the fields from the
    // beginning.
    message.setText(Prop::accountEventKey, primaryKeyFor(QString(), QString()));
    return message;
}

// The key is rebuilt from the new value and the stored other half, so the two setters may be
// called in either order: account "12" first gives "12-", then id "34" gives "12-34".
void DirectMessageEvent::setAccountId(const QString& value) {
    setText(Prop::accountId, value);
    setText(Prop::accountEventKey, primaryKeyFor(value, id()));
}

void DirectMessageEvent::setId(const QString& value) {
    setText(Prop::id, value);
    setText(Prop::accountEventKey, primaryKeyFor(accountId(), value));
}

QString DirectMessageEvent::description() const {
    const User partner = user();
    return (partner.isNull() ? userId() : partner.screenName()) + QLatin1String(": ") + text();
}

namespace {

// Anything but an array yields an empty list, and an element that cannot be read is skipped
// without dropping the others.
template <class Entity>
std::vector<Entity> mapEntities(const api::JSON& array) {
    std::vector<Entity> entities;
    const auto elements = array.asArray();
    if (!elements)
        return entities;
    for (const api::JSON& element : *elements) {
        if (std::optional<Entity> entity = Entity::fromJson(element))
            entities.push_back(std::move(*entity));
    }
    return entities;
}

// An entity that was not placed in the shown text keeps the service's indices: when those cannot
// lie in the text it is left out.
bool keepsSensibleIndices(const PlacedEntity& entity, qint64 textLength) {
    // For a text of length 10, an unplaced entity at 8 to 10 stays and one at 8 to 11 goes. A
    // placed entity passes at once, since its indices refer to the display text and not to this
    // length.
    if (entity.isDisplayEntity || (entity.start >= 0 && entity.start <= entity.end && entity.end <= textLength))
        return true;
    qCInfo(lcModel) << "a direct message's entity whose indices fall outside its text is left out";
    return false;
}

} // namespace

std::optional<DirectMessageEvent> DirectMessageEvent::fromJson(const api::JSON& json, const QString& accountId) {
    if (json.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    const auto createdText = json["created_timestamp"].asString();
    // The timestamp arrives as text. A missing one and one that is not a decimal number both make
    // the whole event absent.
    const std::optional<qint64> created = createdText ? parseDecimalInt64(*createdText) : std::nullopt;
    const auto id = json["id"].asString();
    const api::JSON create = json["message_create"];
    const auto senderId = create["sender_id"].asString();
    const auto recipientId = create["target"]["recipient_id"].asString();
    if (!created || !id || create.kind() != api::JSON::Kind::Object || !senderId || !recipientId)
        return std::nullopt;

    DirectMessageEvent message = make();
    // Written as plain fields with the key set once, where `setId` and `setAccountId` would each
    // rebuild it.
    message.setText(Prop::id, *id);
    message.setText(Prop::accountId, accountId);
    message.setText(Prop::accountEventKey, primaryKeyFor(accountId, *id));
    // Milliseconds since 1970, kept to the millisecond.
    message.setTimestamp(QDateTime::fromMSecsSinceEpoch(*created, Qt::UTC));

    // The sender is tested first, so a message an account sends to itself is outgoing, with the
    // account as its own partner.
    if (*senderId == accountId) {
        message.setIncoming(false);
        message.setUserId(*recipientId);
    } else {
        message.setIncoming(true);
        message.setUserId(*senderId);
    }

    const api::JSON data = create["message_data"];
    // An event without message data is still returned, with its ids, time and direction but no
    // text or entities.
    if (data.kind() != api::JSON::Kind::Object)
        return message;
    const QString text = data["text"].asString().value_or(QString());
    message.setText(text);

    // Counted in Unicode scalars, not in the UTF-16 units of `QString`: an emoji outside the basic
    // plane counts 1 here and 2 in `size()`.
    const qint64 textLength = text::scalarCount(text);
    TextEntities textEntities;
    const api::JSON entities = data["entities"];
    if (entities.kind() == api::JSON::Kind::Object) {
        textEntities.hashtags = mapEntities<HashtagEntity>(entities["hashtags"]);
        textEntities.urls = mapEntities<UrlEntity>(entities["urls"]);
        textEntities.mentions = mapEntities<UserMentionEntity>(entities["user_mentions"]);
    }
    const api::JSON attachment = data["attachment"];
    if (attachment.kind() == api::JSON::Kind::Object) {
        if (const std::optional<api::JSON> medium = attachment.memberIfPresent("media")) {
            // An attached medium that cannot be read leaves the media list empty, and the message
            // is kept.
            if (std::optional<MediaEntity> media = MediaEntity::fromJson(*medium))
                message.mediaEntities().append(*media);
        }
    }

    // From here the order matters. The placed records point into the vectors of `textEntities` by
    // index, so those must not change before `takePlacement` has copied the results back. `text`
    // keeps the service's wording, and only the copy is edited.
    std::vector<PlacedEntity> placed = textEntities.toPlace();
    QString displayText = text;
    placeMessageEntities(displayText, placed, LinkMediaHosts::current().mediaLinkHost);
    message.setDisplayText(displayText);

    textEntities.takePlacement(placed,
                               [textLength](const PlacedEntity& p) { return keepsSensibleIndices(p, textLength); });
    // Appended last, so that the lists receive the final indices and none of the entities left
    // out.
    textEntities.appendTo(message.urlEntities(), message.hashtagEntities(), message.userMentionEntities());
    return message;
}

store::ClassRef DirectMessageUpdate::classRef() {
    static const store::ClassRef kRef =
        declareCheckedClass(store::ObjectSchema(QStringLiteral("DirectMessageUpdate"),
                                                {Property::text(QStringLiteral("accountId")),
                                                 Property::optionalDate(QStringLiteral("lastUpdate"))},
                                                QStringLiteral("accountId")),
                            {"accountId", "lastUpdate"});
    return kRef;
}

store::Results DirectMessageEvent::ofAccount(store::Realm& realm, const QString& accountId) {
    return realm.objects(classRef()->name()).filter(QStringLiteral("accountId == %@"), {accountId});
}

store::Results DirectMessageEvent::ofAccountNewestFirst(store::Realm& realm, const QString& accountId) {
    return ofAccount(realm, accountId).sorted(QStringLiteral("timestamp"), false);
}

// Direction is not tested, so a sent message whose read flag is false is included.
store::Results DirectMessageEvent::unreadOfAccount(store::Realm& realm, const QString& accountId) {
    return realm.objects(classRef()->name())
        .filter(QStringLiteral("accountId = %@ AND read == %@"), {accountId, false});
}

store::Results DirectMessageEvent::conversation(store::Realm& realm, const QString& accountId, const QString& userId) {
    return realm.objects(classRef()->name())
        .filter(QStringLiteral("accountId = %@ AND userId = %@"), {accountId, userId})
        .sorted(QStringLiteral("timestamp"), true);
}

// Narrows a result the caller already has, such as one conversation. `receivedOnly` exists because
// a sent message can also have its read flag false.
store::Results DirectMessageEvent::unreadAmong(const store::Results& messages, bool receivedOnly) {
    return receivedOnly ? messages.filter(QStringLiteral("read == %@ AND incoming == %@"), {false, true})
                        : messages.filter(QStringLiteral("read == %@"), {false});
}

// The account id is the primary key, so this is a direct lookup with at most one row.
DirectMessageUpdate DirectMessageUpdate::find(store::Realm& realm, const QString& accountId) {
    return DirectMessageUpdate(realm.object(classRef()->name(), accountId));
}

DirectMessageUpdate DirectMessageUpdate::make() {
    return DirectMessageUpdate(store::Object(classRef()));
}

} // namespace nuvra::model
