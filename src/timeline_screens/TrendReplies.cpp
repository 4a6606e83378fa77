#include "timeline_screens/TrendReplies.h"

#include <algorithm>

namespace nuvra::timeline_screens {

QStringList trendNames(const api::JSON& reply) {
    const std::optional<api::JSON::Array> elements = reply.asArray();
    if (!elements || elements->isEmpty())
        return {};
    const std::optional<api::JSON::Array> trends = elements->first()["trends"].asArray();
    if (!trends)
        return {};
    QStringList names;
    for (const api::JSON& trend : *trends) {
        if (const std::optional<QString> name = trend["name"].asString())
            names.append(*name);
    }
    return names;
}

std::optional<qint64> closestPlaceId(const api::JSON& reply) {
    const std::optional<api::JSON::Array> elements = reply.asArray();
    if (!elements || elements->isEmpty())
        return std::nullopt;
    return elements->first()["woeid"].asInteger();
}

bool placeNameLess(const QString& a, const QString& b) {
    const QString left = a.normalized(QString::NormalizationForm_C);
    const QString right = b.normalized(QString::NormalizationForm_C);
    // Code points, not UTF-16 units: a character outside the BMP sorts after every BMP one.
    const QList<uint> l = left.toUcs4();
    const QList<uint> r = right.toUcs4();
    return std::lexicographical_compare(l.begin(), l.end(), r.begin(), r.end());
}

namespace {
// A place id: a whole number in the 64-bit range, none for anything else.
std::optional<qint64> placeId(const api::JSON& value) {
    const std::optional<double> number = value.asDouble();
    const std::optional<qint64> whole = value.asInteger();
    if (!number || !whole || double(*whole) != *number)
        return std::nullopt;
    return whole;
}
} // namespace

TrendPlaces trendPlaces(const api::JSON& reply) {
    const std::optional<api::JSON::Array> elements = reply.asArray();
    if (!elements)
        return {};
    QList<settings::Location> all;
    for (const api::JSON& element : *elements) {
        const std::optional<QString> name = element["name"].asString();
        const std::optional<qint64> woeId = placeId(element["woeid"]);
        const std::optional<qint64> parentId = placeId(element["parentid"]);
        if (!name || !woeId || !parentId)
            continue;
        all.append({*name, *woeId, *parentId});
    }
    const auto byName = [](const settings::Location& a, const settings::Location& b) {
        return placeNameLess(a.name, b.name);
    };
    TrendPlaces places;
    for (const settings::Location& location : all)
        if (location.parentId == 0 || location.parentId == 1)
            places.locations.append(location);
    std::stable_sort(places.locations.begin(), places.locations.end(),
                     [&](const settings::Location& a, const settings::Location& b) {
                         if ((a.parentId == 0) != (b.parentId == 0))
                             return a.parentId == 0;
                         return byName(a, b);
                     });
    for (const settings::Location& country : places.locations) {
        if (country.woeId < 2)
            continue;
        QList<settings::Location> towns;
        for (const settings::Location& location : all)
            if (location.parentId == country.woeId)
                towns.append(location);
        std::stable_sort(towns.begin(), towns.end(), byName);
        if (!towns.isEmpty())
            places.subLocations.insert(country.woeId, towns);
    }
    return places;
}

} // namespace nuvra::timeline_screens
