/*
 * Reads one link element of the service's JSON into a new unstored entity, or refuses it whole
 * when one of its parts is missing.
 */
#include "model/UrlEntity.h"

#include "model/JsonRead.h"
#include "model/CheckedClass.h"

namespace nuvra::model {

using store::Property;

store::ClassRef UrlEntity::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(QStringLiteral("UrlEntity"),
                            {Property::int64(QStringLiteral("start")), Property::int64(QStringLiteral("end")),
                             Property::text(QStringLiteral("url")), Property::text(QStringLiteral("displayUrl")),
                             Property::text(QStringLiteral("expandedUrl")),
                             Property::boolean(QStringLiteral("isDisplayEntity"))}),
        {"start", "end", "url", "displayUrl", "expandedUrl", "isDisplayEntity"});
    return kRef;
}

UrlEntity UrlEntity::make() {
    return UrlEntity(store::Object(classRef()));
}

// Each part is checked before make() runs, so a half-filled entity is never created. The texts may
// be empty, since only their absence is refused; callers that search for them must handle that.
// isDisplayEntity is not read from the JSON and stays as make() left it.
std::optional<UrlEntity> UrlEntity::fromJson(const api::JSON& json) {
    if (json.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    std::optional<QString> url = json["url"].asString();
    if (!url)
        return std::nullopt;
    std::optional<QString> displayUrl = json["display_url"].asString();
    if (!displayUrl)
        return std::nullopt;
    std::optional<QString> expandedUrl = json["expanded_url"].asString();
    if (!expandedUrl)
        return std::nullopt;
    const auto indices = readIndices(json["indices"]);
    if (!indices)
        return std::nullopt;
    UrlEntity entity = make();
    // The pair from "indices" gives start and end in that order. They count in the text as the
    // service sent it, so code that rewrites the text has to set them again, as the reading of a
    // user's description does.
    entity.setStart(indices->first);
    entity.setEnd(indices->second);
    entity.setUrl(*url);
    entity.setDisplayUrl(*displayUrl);
    entity.setExpandedUrl(*expandedUrl);
    return entity;
}

} // namespace nuvra::model
