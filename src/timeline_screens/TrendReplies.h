#pragma once

#include "api/JSON.h"
#include "settings/Location.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

namespace nuvra::timeline_screens {

// The names of a trends reply: a non-empty array whose first element holds a "trends" array; the
// text "name" of each of its objects, in reply order. Any other shape gives none.
QStringList trendNames(const api::JSON& reply);

// The place id of the first element of a closest-places reply, when it has a numeric "woeid".
std::optional<qint64> closestPlaceId(const api::JSON& reply);

// The trends places of the picker: the first level (parent 0 or 1: the worldwide place first,
// then the countries by name) and, for each country that has them, its towns by name. Elements
// without a text "name" and numeric "woeid" and "parentid" are skipped; a reply that is not an
// array gives nothing.
struct TrendPlaces {
    QList<settings::Location> locations;
    QMap<qint64, QList<settings::Location>> subLocations;
};
TrendPlaces trendPlaces(const api::JSON& reply);

// Name order of the picker: Unicode code points after canonical normalisation, the same in every
// locale, without case folding.
bool placeNameLess(const QString& a, const QString& b);

} // namespace nuvra::timeline_screens
