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

std::optional<QString> tintColorText() {
    if (!platform::isMainThread() || held().depth == 0)
        return platform::settings::tintColorText();
    Held& h = held();
    if (!h.tint)
        h.tint = platform::settings::tintColorText();
    return *h.tint;
}

std::optional<QString> mutedTintColorText() {
    if (!platform::isMainThread() || held().depth == 0)
        return platform::settings::mutedTintColorText();
    Held& h = held();
    if (!h.mutedTint)
        h.mutedTint = platform::settings::mutedTintColorText();
    return *h.mutedTint;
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
