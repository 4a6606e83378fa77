#pragma once

#include <QLatin1StringView>

namespace nuvra::app {

// A conversation covers the phone layout's tab bar with its own input bar: the tab bar hides the
// line above it while one is shown, and shows it again after (no object, no user info).
inline constexpr QLatin1StringView kHideTabBarSeparatorNotification{"hideTabBarSeparator"};
inline constexpr QLatin1StringView kShowTabBarSeparatorNotification{"showTabBarSeparator"};

} // namespace nuvra::app
