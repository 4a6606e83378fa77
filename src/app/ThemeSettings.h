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

// While one is alive (on the main thread), the two tint texts are read from the settings once and
// then answered from what was read: every receiver of a theme change asks for them within its one
// post. Nothing writes the tints inside that post; they are read again at the next.
class HeldTints {
public:
    HeldTints();
    ~HeldTints();
    HeldTints(const HeldTints&) = delete;
    HeldTints& operator=(const HeldTints&) = delete;
};
} // namespace ThemeSettings

} // namespace nuvra::app

// namespace ThemeSettings
