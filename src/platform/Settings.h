#pragma once

#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// Typed reads and writes of the simple settings, over the standard defaults unless another suite is
// given (tests). A missing key or a value of another kind reads as the fallback named here; the
// registered built-in values of the settings subsystem come first where they exist. Structured
// settings (palettes, gestures, trends place) are encoded by the settings subsystem's Default.
// Any thread.
namespace nuvra::platform::settings {

bool roundAvatar(const UserDefaults& defaults = UserDefaults::standard());         // true
QString dateFormat(const UserDefaults& defaults = UserDefaults::standard());       // "relative"
bool syncReadingPosition(const UserDefaults& defaults = UserDefaults::standard()); // true
bool fullsizeMedia(const UserDefaults& defaults = UserDefaults::standard());       // true
bool showTweetActions(const UserDefaults& defaults = UserDefaults::standard());    // false
void setRoundAvatar(bool on, UserDefaults& defaults = UserDefaults::standard());
void setDateFormat(const QString& format, UserDefaults& defaults = UserDefaults::standard());
void setSyncReadingPosition(bool on, UserDefaults& defaults = UserDefaults::standard());
void setFullsizeMedia(bool on, UserDefaults& defaults = UserDefaults::standard());
void setShowTweetActions(bool on, UserDefaults& defaults = UserDefaults::standard());

int selectedThemeStyle(const UserDefaults& defaults = UserDefaults::standard()); // 0; 1 = dark
void setSelectedThemeStyle(int style, UserDefaults& defaults = UserDefaults::standard());
bool useSystemTintMode(const UserDefaults& defaults = UserDefaults::standard()); // false
void setUseSystemTintMode(bool useSystem, UserDefaults& defaults = UserDefaults::standard());
std::optional<QString> tintColorText(const UserDefaults& defaults = UserDefaults::standard());
// None removes the key.
void setTintColorText(const std::optional<QString>& text, UserDefaults& defaults = UserDefaults::standard());
std::optional<QString> mutedTintColorText(const UserDefaults& defaults = UserDefaults::standard());
// The steps of the text size slider; a stored size outside them reads as the nearest.
inline constexpr int kSmallestTextSize = -4;
inline constexpr int kLargestTextSize = 8;
int textSize(const UserDefaults& defaults = UserDefaults::standard()); // 0
void setTextSize(int size, UserDefaults& defaults = UserDefaults::standard());

// The account most recently shown in any main window.
std::optional<QString> currentAccount(const UserDefaults& defaults = UserDefaults::standard());
void setCurrentAccount(const QString& accountId, UserDefaults& defaults = UserDefaults::standard());

// A stored number held to [low, high]: one outside (a hand-written settings file may hold
// anything) reads as the nearest bound, and the first such read of a key is logged; one that is
// not finite reads as `fallback`.
double clampedSetting(QLatin1StringView key, double value, double low, double high, double fallback);

bool reduceMotion(const UserDefaults& defaults = UserDefaults::standard()); // false

// The service settings the user has set ("serviceRoot", "serviceApiBase" and the others of
// SettingsKeys), by key, as stored; those not set are left out.
QVariantMap serviceSettings(const UserDefaults& defaults = UserDefaults::standard());

// Seconds since 1970 of the last data trim; 0 when never written.
double lastDataTrim(const UserDefaults& defaults = UserDefaults::standard());
void setLastDataTrim(std::optional<double> secondsSince1970, UserDefaults& defaults = UserDefaults::standard());

// What a banner announced while no window was open, kept to be told once one shows: its
// "message" and whether it was a "success"; none when nothing waits.
std::optional<QVariantMap> unheardAnnouncement(const UserDefaults& defaults = UserDefaults::standard());
void setUnheardAnnouncement(const std::optional<QVariantMap>& announcement,
                            UserDefaults& defaults = UserDefaults::standard());

} // namespace nuvra::platform::settings
