#pragma once

#include <QString>
#include <optional>

namespace nuvra::app {

// The appearance settings the theme system reads and writes, in the standard user defaults, through
// the typed accessors of platform/Settings.h. The typed settings of the settings subsystem register
// their built-in values; unregistered and never-written keys read as false, 0 or none here.
namespace ThemeSettings {
int selectedThemeStyle(); // "selectedThemeStyle": 1 = dark
void setSelectedThemeStyle(int style);
bool useSystemTintMode(); // "useSystemTintMode"
void setUseSystemTintMode(bool useSystem);
std::optional<QString> tintColorText();      // "tintColor", when it holds text
std::optional<QString> mutedTintColorText(); // "mutedTintColor", when it holds text
int textSize();                              // "textSize"
void setTextSize(int size);
} // namespace ThemeSettings

} // namespace nuvra::app

// namespace ThemeSettings
