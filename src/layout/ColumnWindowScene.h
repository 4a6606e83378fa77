#pragma once

#include "app/UserActivity.h"
#include "model/Account.h"
#include "model/ColumnType.h"

#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>

namespace nuvra::layout {

// What a column window shows, read from its activity: the account ("account_id", else the one
// named by "currentAccount") and the kind: "column_type" when it is one of 0-4 and 7-9, else the
// account's list named by "list_id", else its saved search named by "search_id".
struct ColumnWindowTarget {
    model::Account account;
    model::ColumnType type;
};
std::optional<ColumnWindowTarget> resolveColumnWindow(const QVariantMap& userInfo);

// The size a column window opens at; it may grow from there but not shrink below it.
inline constexpr QSize kColumnWindowSize{670, 700};

// The content of a column window: a column container for the kind, not docked, titled with the
// kind's title, at least 670 x 700. None (and no window) when the activity names no account or
// no kind that is still stored.
QWidget* makeColumnWindowContent(const app::UserActivity& activity);

// The query of the search results that the column window's content shows (the ones nearest the top
// of its stack); none when it shows none.
std::optional<QString> columnWindowSearchQuery(const QWidget* content);
// Opens the results of the query above the content's root, as a search from the column does.
void showColumnWindowSearch(QWidget* content, const QString& query);

} // namespace nuvra::layout
