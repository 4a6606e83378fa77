#include "app/ThemeSettings.h"

#include "platform/Settings.h"

namespace nuvra::app {

namespace ThemeSettings {

int selectedThemeStyle() {
    return platform::settings::selectedThemeStyle();
}

void setSelectedThemeStyle(int style) {
    platform::settings::setSelectedThemeStyle(style);
}

bool useSystemTintMode() {
    return platform::settings::useSystemTintMode();
}

void setUseSystemTintMode(bool useSystem) {
    platform::settings::setUseSystemTintMode(useSystem);
}

std::optional<QString> tintColorText() {
    return platform::settings::tintColorText();
}

std::optional<QString> mutedTintColorText() {
    return platform::settings::mutedTintColorText();
}

int textSize() {
    return platform::settings::textSize();
}

void setTextSize(int size) {
    platform::settings::setTextSize(size);
}

} // namespace ThemeSettings

} // namespace nuvra::app

// namespace ThemeSettings
