#pragma once

#include <QLatin1StringView>

class QObject;

namespace nuvra::app {

// Names and payload keys of the appearance announcements on the default notification centre.
namespace ThemeNotifications {
// Posted by Theme::apply with the sender themeSender(); payload: "theme" = the ThemeResolver in
// force, and "userInterfaceStyle" = the InterfaceStyle (as int) when an interface-style change
// caused it.
inline constexpr QLatin1StringView kThemeChanged{"theme_changed"};
inline constexpr QLatin1StringView kThemeKey{"theme"};
inline constexpr QLatin1StringView kUserInterfaceStyleKey{"userInterfaceStyle"};

// Posted after every theme change with no sender; payload "style": "s" (follow the system),
// "d" (dark) or "l" (light). Read by the desktop bridge.
inline constexpr QLatin1StringView kWindowAppearanceChanged{"it.orbeck.ios.nuvra.theme_changed"};
inline constexpr QLatin1StringView kStyleKey{"style"};

// Posted by the text-size setting after it stored "textSize"; payload "size" = the size as a
// double.
inline constexpr QLatin1StringView kTextSizeChanged{"TestSizeChange"};
inline constexpr QLatin1StringView kSizeKey{"size"};

// The object that stands for the theme system as the sender of "theme_changed".
const QObject* themeSender();

// Stores "textSize" and posts "TestSizeChange" with the new size.
void setTextSize(int size);
} // namespace ThemeNotifications

} // namespace nuvra::app

// namespace ThemeNotifications
