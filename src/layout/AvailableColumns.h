#pragma once

#include "model/Account.h"
#include "model/ColumnType.h"
#include "model/TwitterList.h"

#include <vector>

namespace nuvra::layout {

// The kinds the columns editor offers under "More Columns", in order: home, the home timeline's
// media, mentions, messages, likes, search, profile, bookmarks, then each saved search and each
// list of the account; a kind already among the columns is left out. Filters are never offered.
std::vector<model::ColumnType> availableColumns(const std::vector<model::ColumnType>& existing,
                                                const model::ModelList<model::TwitterSavedSearch>& savedSearches,
                                                const model::ModelList<model::TwitterList>& lists);

// The kinds of the account's stored columns, in order; a column without a kind is left out.
std::vector<model::ColumnType> storedColumnTypes(const model::Account& account);

bool isMediaKind(const model::ColumnType& type);

} // namespace nuvra::layout
