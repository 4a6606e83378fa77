#include "model/HashtagEntity.h"

#include "model/JsonRead.h"
#include "model/CheckedClass.h"

namespace nuvra::model {

using store::Property;

store::ClassRef HashtagEntity::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(QStringLiteral("HashtagEntity"),
                            {Property::int64(QStringLiteral("start")), Property::int64(QStringLiteral("end")),
                             Property::text(QStringLiteral("text")),
                             Property::boolean(QStringLiteral("isDisplayEntity"))}),
        {"start", "end", "text", "isDisplayEntity"});
    return kRef;
}

HashtagEntity HashtagEntity::make() {
    return HashtagEntity(store::Object(classRef()));
}

std::optional<HashtagEntity> HashtagEntity::fromJson(const api::JSON& json) {
    if (json.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    std::optional<QString> text = json["text"].asString();
    if (!text)
        return std::nullopt;
    const auto indices = readIndices(json["indices"]);
    if (!indices)
        return std::nullopt;
    HashtagEntity entity = make();
    entity.setStart(indices->first);
    entity.setEnd(indices->second);
    entity.setText(*text);
    return entity;
}

} // namespace nuvra::model
