/*
 * Declares the stored class of a mention and builds unmanaged mentions from the service's JSON.
 * Parsing reads every required value first and makes the object last, so a rejected mention never
 * creates one.
 */
#include "model/UserMentionEntity.h"

#include "model/JsonRead.h"
#include "model/CheckedClass.h"

namespace nuvra::model {

using store::Property;

store::ClassRef UserMentionEntity::classRef() {
    // Declared once, on the first call. The properties stand in the order of Prop, from 0 for
    // start to 5 for isDisplayEntity, because the accessors address them by those numbers.
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(QStringLiteral("UserMentionEntity"),
                            {Property::int64(QStringLiteral("start")), Property::int64(QStringLiteral("end")),
                             Property::text(QStringLiteral("id")), Property::text(QStringLiteral("name")),
                             Property::text(QStringLiteral("screenName")),
                             Property::boolean(QStringLiteral("isDisplayEntity"))}),
        {"start", "end", "id", "name", "screenName", "isDisplayEntity"});
    return kRef;
}

UserMentionEntity UserMentionEntity::make() {
    return UserMentionEntity(store::Object(classRef()));
}

// Absent unless the JSON is an object with "id_str", "name" and "screen_name" as texts and indices
// that readIndices accepts.
std::optional<UserMentionEntity> UserMentionEntity::fromJson(const api::JSON& json) {
    if (json.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    std::optional<QString> id = json["id_str"].asString();
    if (!id)
        return std::nullopt;
    std::optional<QString> name = json["name"].asString();
    if (!name)
        return std::nullopt;
    std::optional<QString> screenName = json["screen_name"].asString();
    if (!screenName)
        return std::nullopt;
    const auto indices = readIndices(json["indices"]);
    if (!indices)
        return std::nullopt;
    // isDisplayEntity is not taken from the JSON; it keeps the value make() gives it until a
    // caller sets it.
    UserMentionEntity entity = make();
    entity.setStart(indices->first);
    entity.setEnd(indices->second);
    entity.setId(*id);
    entity.setName(*name);
    entity.setScreenName(*screenName);
    return entity;
}

} // namespace nuvra::model
