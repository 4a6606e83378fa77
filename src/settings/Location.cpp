/*
 * Turns a place into compact JSON and back; decoding succeeds only as a whole, so no half-filled
 * place comes out.
 */
#include "settings/Location.h"

#include "settings/JsonReading.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace nuvra::settings {

QByteArray Location::encode() const {
    const QJsonObject object{
        {QStringLiteral("name"), name}, {QStringLiteral("woeId"), woeId}, {QStringLiteral("parentId"), parentId}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Location> Location::decode(const QByteArray& data) {
    const auto object = JsonReading::object(data);
    if (!object)
        return std::nullopt;
    const QJsonValue name = object->value(QLatin1String("name"));
    const auto woeId = JsonReading::integer(object->value(QLatin1String("woeId")));
    const auto parentId = JsonReading::integer(object->value(QLatin1String("parentId")));
    // A missing key reads as an undefined value, neither string nor number, so it fails here like
    // a value of the wrong type. Other keys are ignored.
    if (!name.isString() || !woeId || !parentId)
        return std::nullopt;
    return Location{name.toString(), *woeId, *parentId};
}

} // namespace nuvra::settings
