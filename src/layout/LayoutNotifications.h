#pragma once

#include "settings_screens/SettingsNotifications.h"
#include "app/ColumnNotifications.h"

#include <QLatin1StringView>

namespace nuvra::layout {

// The account's column list changed: see app/ColumnNotifications.h.
using app::columnsUpdatedNotification;
// The window layout setting changed: the main window builds its layout again.
inline constexpr QLatin1StringView mainLayoutChangeNotification = settings_screens::mainLayoutChangeNotification;
// "columnSize" changed: the strip lays its columns out again.
inline constexpr QLatin1StringView columnSizeChangeNotification = settings_screens::columnSizeChangeNotification;
// "showTabLabels" changed.
inline constexpr QLatin1StringView tabsAppearanceChangeNotification{"tabsAppearanceChange"};

} // namespace nuvra::layout
