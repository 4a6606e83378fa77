#include "app/ThemeSettings.h"

#include "platform/UserDefaults.h"

#include <algorithm>
#include <climits>

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

const QString kSelectedThemeStyle = QStringLiteral("selectedThemeStyle");
const QString kUseSystemTintMode = QStringLiteral("useSystemTintMode");
const QString kTintColor = QStringLiteral("tintColor");
const QString kMutedTintColor = QStringLiteral("mutedTintColor");
const QString kTextSize = QStringLiteral("textSize");

int clampedInt(qlonglong value) { return int(std::clamp<qlonglong>(value, INT_MIN, INT_MAX)); }

} // namespace

namespace ThemeSettings {

int selectedThemeStyle() { return clampedInt(defaults().integerValue(kSelectedThemeStyle).value_or(0)); }

void setSelectedThemeStyle(int style) { defaults().setValue(kSelectedThemeStyle, qlonglong(style)); }

bool useSystemTintMode() { return defaults().boolValue(kUseSystemTintMode).value_or(false); }

void setUseSystemTintMode(bool useSystem) { defaults().setValue(kUseSystemTintMode, useSystem); }

std::optional<QString> tintColorText() { return defaults().stringValue(kTintColor); }

std::optional<QString> mutedTintColorText() { return defaults().stringValue(kMutedTintColor); }

int textSize() { return clampedInt(defaults().integerValue(kTextSize).value_or(0)); }

void setTextSize(int size) { defaults().setValue(kTextSize, qlonglong(size)); }

} // namespace ThemeSettings
