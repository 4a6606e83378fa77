#pragma once

#include "app/ColumnNotifications.h"

#include <QLatin1StringView>

namespace nuvra::layout {

// The account's column list changed: see app/ColumnNotifications.h.
using app::columnsUpdatedNotification;
// The window layout setting changed: the main window builds its layout again.
inline constexpr QLatin1StringView mainLayoutChangeNotification{"it.orbeck.ios.nuvra.main_layout_change"};
// "columnSize" changed: the strip lays its columns out again.
inline constexpr QLatin1StringView columnSizeChangeNotification{"it.orbeck.ios.nuvra.column_size_change"};
// "showTabLabels" changed.
inline constexpr QLatin1StringView tabsAppearanceChangeNotification{"tabsAppearanceChange"};

} // namespace nuvra::layout
