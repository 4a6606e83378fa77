/*
 * Builds the parameters for people search, status search and trends, and hands them with an
 * endpoint to the shared perform and performSearch helpers. Nothing here waits for a reply: the
 * closures are moved on and the result comes through them. The result type of a status search is
 * turned into its wire text by a small table, which also serves the way back from text to enum.
 */
#include "api/Endpoints.h"
#include "api/TwitterClient.h"

#include <array>

namespace nuvra::api {

namespace {

// Read in both directions, so each result type needs one row here. A value without a row turns
// into an empty string one way and can never be parsed the other way. The array size has to grow
// with the rows.
constexpr std::array<std::pair<TwitterClient::SearchResultType, const char*>, 3> kSearchResultTypes{{
    {TwitterClient::SearchResultType::mixed, "mixed"},
    {TwitterClient::SearchResultType::recent, "recent"},
    {TwitterClient::SearchResultType::popular, "popular"},
}};

} // namespace

// Scans the table for the value; a type that has no row gives a null string rather than an error.
QString TwitterClient::searchResultTypeRawValue(SearchResultType type) {
    for (const auto& [value, raw] : kSearchResultTypes)
        if (value == type)
            return QString::fromLatin1(raw);
    return {};
}

// The comparison is exact and case-sensitive: "recent" gives SearchResultType::recent, while
// "Recent" or an empty string gives nullopt.
std::optional<TwitterClient::SearchResultType> TwitterClient::searchResultTypeFromRawValue(const QString& raw) {
    for (const auto& [value, text] : kSearchResultTypes)
        if (raw == QLatin1String(text))
            return value;
    return std::nullopt;
}

RequestTask TwitterClient::searchPeople(const QString& query, const PeopleSearchOptions& options, Success success,
                                        Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("q"), query)
                                      .given(QStringLiteral("page"), options.page)
                                      .given(QStringLiteral("count"), options.count)
                                      .given(QStringLiteral("include_entities"), options.includeEntities)
                                      .build();
    return perform(Endpoints::kSearchUsers, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

// result_type is set on every call, from the table above, while the refinements are optional. This
// is the one request here that takes the caller's queue; the others pass nullopt to perform.
void TwitterClient::searchStatuses(const QString& query, SearchResultType resultType,
                                   const std::optional<TwitterPage>& page, const Queue& queue,
                                   const SearchRefinements& refinements, SearchSuccess success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .page(page)
                                      .set(QStringLiteral("q"), query)
                                      .given(QStringLiteral("geocode"), refinements.geocode)
                                      .given(QStringLiteral("lang"), refinements.language)
                                      .given(QStringLiteral("locale"), refinements.locale)
                                      .set(QStringLiteral("result_type"), searchResultTypeRawValue(resultType))
                                      .given(QStringLiteral("until"), refinements.until)
                                      .given(QStringLiteral("include_entities"), refinements.includeEntities)
                                      .given(QStringLiteral("callback"), refinements.callback)
                                      .build();
    performSearch(Endpoints::kSearchTweets, parameters, queue, std::move(success), std::move(failure));
}

void TwitterClient::fetchTrendLocations(Success success, Failure failure) {
    perform(Endpoints::kTrendLocations, {}, {}, std::nullopt, std::move(success), std::move(failure));
}

// The exclude key is added only when hashtags are unwanted. With excludeHashtags false it is left
// out altogether, not sent with a negative value.
void TwitterClient::fetchTrends(const QString& placeId, bool excludeHashtags, Success success, Failure failure) {
    ParameterBuilder builder;
    builder.set(QStringLiteral("id"), placeId);
    if (excludeHashtags)
        builder.set(QStringLiteral("exclude"), QStringLiteral("hashtags"));
    perform(Endpoints::kTrends, {}, builder.build(), std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::fetchClosestTrendLocations(double latitude, double longitude, Success success, Failure failure) {
    const Parameters parameters =
        ParameterBuilder().set(QStringLiteral("lat"), latitude).set(QStringLiteral("long"), longitude).build();
    perform(Endpoints::kClosestTrendLocations, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

} // namespace nuvra::api
