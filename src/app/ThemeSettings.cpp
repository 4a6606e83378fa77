#include "app/ThemeSettings.h"

#include "platform/MainThread.h"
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

namespace {

struct Held {
    int depth = 0;
    std::optional<std::optional<QString>> tint;
    std::optional<std::optional<QString>> mutedTint;
};

Held& held() {
    static Held value;
    return value;
}

} // namespace

HeldTints::HeldTints() {
    platform::assertMainThread("ThemeSettings::HeldTints");
    ++held().depth;
}

HeldTints::~HeldTints() {
    if (--held().depth == 0)
        held() = {};
}

namespace {

// A setting read once while a change is held, on the main thread; read anew otherwise.
std::optional<QString> heldSetting(std::optional<std::optional<QString>> Held::*kept,
                                   std::optional<QString> (*read)()) {
    if (!platform::isMainThread() || held().depth == 0)
        return read();
    std::optional<std::optional<QString>>& value = held().*kept;
    if (!value)
        value = read();
    return *value;
}

} // namespace

std::optional<QString> tintColorText() {
    return heldSetting(&Held::tint, [] { return platform::settings::tintColorText(); });
}

std::optional<QString> mutedTintColorText() {
    return heldSetting(&Held::mutedTint, [] { return platform::settings::mutedTintColorText(); });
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
