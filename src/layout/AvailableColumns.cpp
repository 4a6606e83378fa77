/*
 * Works out which column kinds can still be added and which ones an account already has.
 * storedColumnTypes reads the kinds out of the account's columns, a list of the form
 * availableColumns takes as `existing` to filter its candidates. Both return plain vectors and
 * change nothing in the store.
 */
#include "layout/AvailableColumns.h"

#include <algorithm>

namespace nuvra::layout {

using model::ColumnType;
using Kind = model::ColumnType::Kind;

std::vector<ColumnType> availableColumns(const std::vector<ColumnType>& existing,
                                         const model::ModelList<model::TwitterSavedSearch>& savedSearches,
                                         const model::ModelList<model::TwitterList>& lists) {
    // Compares by ColumnType equality against `existing` only, not against what has already gone
    // into `out`.
    const auto shown = [&](const ColumnType& type) {
        return std::any_of(existing.begin(), existing.end(), [&](const ColumnType& column) { return column == type; });
    };
    std::vector<ColumnType> out;
    // The array order is the order of the result. With mentions and likes among the existing
    // columns, the fixed part comes out as home, home media, messages, search, profile and
    // bookmarks.
    const ColumnType candidates[] = {
        ColumnType::plain(Kind::hometimeline), ColumnType::ofMediaTimeline(model::MediaTimeline::homeTimeline()),
        ColumnType::plain(Kind::mentions),     ColumnType::plain(Kind::messages),
        ColumnType::plain(Kind::likes),        ColumnType::plain(Kind::search),
        ColumnType::plain(Kind::profile),      ColumnType::plain(Kind::bookmarks),
    };
    for (const ColumnType& candidate : candidates) {
        if (!shown(candidate))
            out.push_back(candidate);
    }
    for (const model::TwitterSavedSearch& search : savedSearches) {
        const ColumnType type = ColumnType::ofSavedSearch(search);
        if (!shown(type))
            out.push_back(type);
    }
    for (const model::TwitterList& list : lists) {
        const ColumnType type = ColumnType::ofList(list);
        if (!shown(type))
            out.push_back(type);
    }
    return out;
}

std::vector<ColumnType> storedColumnTypes(const model::Account& account) {
    std::vector<ColumnType> out;
    // The null test has to come first: object() is asked for its validity only on an account that
    // has one.
    if (account.isNull() || !account.object().isValid())
        return out;
    for (const model::Column& column : account.columns()) {
        if (const std::optional<ColumnType> type = column.columnType())
            out.push_back(*type);
    }
    return out;
}

bool isMediaKind(const ColumnType& type) {
    return type.kind() == Kind::mediaTimeline;
}

} // namespace nuvra::layout
