#pragma once

#include "app/AccountDelegate.h"
#include "app/UserActivity.h"
#include "model/Account.h"

#include <QWidget>
#include <functional>

namespace nuvra::shell {

// What a main window shows for a signed-in account: the layout's main view. Until one is
// installed, the home timeline of the account (HomeTimelineView).
using MainContentFactory =
    std::function<QWidget*(const model::Account& account, app::AccountDelegate* accountDelegate)>;
void setMainContentFactory(MainContentFactory factory);
QWidget* makeMainContent(const model::Account& account, app::AccountDelegate* accountDelegate);

// What a column window shows: the layout's column for the activity's "column_type", "list_id" or
// "search_id"; none when the column cannot be found. Until one is installed, a placeholder that
// names the column.
using ColumnWindowContentFactory =
    std::function<QWidget*(const model::Account& account, const app::UserActivity& activity)>;
void setColumnWindowContentFactory(ColumnWindowContentFactory factory);
QWidget* makeColumnWindowContent(const model::Account& account, const app::UserActivity& activity);

} // namespace nuvra::shell
