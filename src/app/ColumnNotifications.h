#pragma once

#include <QLatin1StringView>

namespace nuvra::app {

// The account's column list changed (posted by the columns editor, by the strip after adding a
// column, and by a search added as a column): every column layout rebuilds, keeping the containers
// of kinds still stored.
inline constexpr QLatin1StringView kColumnsUpdatedNotification{"PadLayoutViewController_columnsUpdated"};
// In its user info: the id of the account that gained a column at the end of its list; its column
// layouts bring that column into view once rebuilt.
inline constexpr QLatin1StringView kAddedColumnAccountKey{"addedColumnAccountId"};

} // namespace nuvra::app
