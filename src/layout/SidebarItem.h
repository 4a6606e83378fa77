#pragma once

#include "model/ColumnType.h"
#include "model/TwitterList.h"

#include <QString>
#include <optional>
#include <vector>

namespace nuvra::layout {

// One entry of the extended sidebar: a column kind, one of the account's lists or one of its saved
// searches. isColumn is true when the entry is already a column of the account, and for the entries
// that can never be added (Filters, the Lists header).
struct SidebarItem {
    enum class Case { row, list, search };
    Case kind = Case::row;
    QString label;
    QString icon;
    std::optional<model::ColumnType> type;  // absent only for the Lists header
    model::TwitterList list;                // a point-in-time copy, for Case::list
    model::TwitterSavedSearch search;       // a point-in-time copy, for Case::search
    bool isColumn = false;
};

struct SidebarSection {
    enum class Id { main, account, lists, savedSearches };
    Id id;
    std::vector<SidebarItem> items;
};

}  // namespace nuvra::layout
