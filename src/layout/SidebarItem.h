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
    std::optional<model::ColumnType> type; // absent only for the Lists header
    model::TwitterList list;               // a point-in-time copy, for Case::list
    model::TwitterSavedSearch search;      // a point-in-time copy, for Case::search
    bool isColumn = false;

    // Equal items draw the same row.
    friend bool operator==(const SidebarItem& a, const SidebarItem& b) {
        return a.kind == b.kind && a.label == b.label && a.icon == b.icon && a.isColumn == b.isColumn &&
               a.type.has_value() == b.type.has_value() &&
               (a.list.isNull() ? QString() : a.list.id()) == (b.list.isNull() ? QString() : b.list.id()) &&
               (a.search.isNull() ? QString() : a.search.id()) == (b.search.isNull() ? QString() : b.search.id());
    }
};

struct SidebarSection {
    enum class Id { main, account, lists, savedSearches };
    Id id;
    std::vector<SidebarItem> items;

    friend bool operator==(const SidebarSection& a, const SidebarSection& b) {
        return a.id == b.id && a.items == b.items;
    }
};

} // namespace nuvra::layout
