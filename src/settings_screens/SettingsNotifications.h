#pragma once

#include <QLatin1StringView>

namespace nuvra::settings_screens {

// Posted after "useCompactLayout" was stored: the main window builds its layout again.
inline constexpr QLatin1StringView kMainLayoutChangeNotification{"it.orbeck.ios.nuvra.main_layout_change"};
// Posted after "columnSize" was stored: the column strip lays its columns out again.
inline constexpr QLatin1StringView kColumnSizeChangeNotification{"it.orbeck.ios.nuvra.column_size_change"};

} // namespace nuvra::settings_screens
