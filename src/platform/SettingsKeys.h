#pragma once

#include <QLatin1StringView>

// Keys of the settings in the standard defaults suite: the one place each key is spelled. Readers
// use these constants or the typed accessors of platform/Settings.h. The texts are what the
// settings file holds; they never change.
namespace nuvra::platform::SettingsKeys {
inline constexpr QLatin1StringView roundAvatar{"roundAvatar"};
inline constexpr QLatin1StringView dateFormat{"dateFormat"};
inline constexpr QLatin1StringView webBrowser{"webBrowser"};
inline constexpr QLatin1StringView textSize{"textSize"};
inline constexpr QLatin1StringView showTabSuggestion{"showTabSuggestion"};
inline constexpr QLatin1StringView syncReadingPosition{"syncReadingPosition"};
inline constexpr QLatin1StringView useSmallColumns{"useSmallColumns"};
inline constexpr QLatin1StringView showTabLabels{"showTabLabels"};
inline constexpr QLatin1StringView useSystemTintMode{"useSystemTintMode"};
inline constexpr QLatin1StringView fullsizeMedia{"fullsizeMedia"};
inline constexpr QLatin1StringView columnSize{"columnSize"};
inline constexpr QLatin1StringView useCompactLayout{"useCompactLayout"};
inline constexpr QLatin1StringView selectedThemeStyle{"selectedThemeStyle"};
inline constexpr QLatin1StringView selectedLightTheme{"selectedLightTheme"};
inline constexpr QLatin1StringView selectedDarkTheme{"selectedDarkTheme"};
inline constexpr QLatin1StringView tintColor{"tintColor"};
inline constexpr QLatin1StringView mutedTintColor{"mutedTintColor"};
inline constexpr QLatin1StringView statusCellLayout{"statusCellLayout"};
inline constexpr QLatin1StringView trendsLocation{"trendsLocation"};
inline constexpr QLatin1StringView lastDataTrim{"lastDataTrim"};
inline constexpr QLatin1StringView swipeGestures{"swipeGestures"};
inline constexpr QLatin1StringView currentAccount{"currentAccount"};
inline constexpr QLatin1StringView sidebarSize{"sidebar-size"};
inline constexpr QLatin1StringView showTweetActions{"showTweetActions"};
inline constexpr QLatin1StringView alternateIconName{"alternateIconName"};
inline constexpr QLatin1StringView betaCheck{"betaCheck"};
inline constexpr QLatin1StringView firstLaunch{"firstLaunch"};
inline constexpr QLatin1StringView reduceMotion{"reduceMotion"};
inline constexpr QLatin1StringView translatorHost{"translatorHost"};
inline constexpr QLatin1StringView sceneSessions{"sceneSessions"};
inline constexpr QLatin1StringView usageReportingAppSecret{"usageReportingAppSecret"};
inline constexpr QLatin1StringView betaVersionUrl{"betaVersionUrl"};
inline constexpr QLatin1StringView betaDownloadUrl{"betaDownloadUrl"};
inline constexpr QLatin1StringView gifSearchBase{"gifSearchBase"};
inline constexpr QLatin1StringView gifSearchApiKey{"gifSearchApiKey"};
inline constexpr QLatin1StringView cameraSource{"cameraSource"};
inline constexpr QLatin1StringView photoServicePostBase{"photoServicePostBase"};

// Where the service lives and how the application signs towards it.
inline constexpr QLatin1StringView serviceRoot{"serviceRoot"};
inline constexpr QLatin1StringView serviceApiBase{"serviceApiBase"};
inline constexpr QLatin1StringView serviceUploadBase{"serviceUploadBase"};
inline constexpr QLatin1StringView serviceOAuthBase{"serviceOAuthBase"};
inline constexpr QLatin1StringView serviceWebBase{"serviceWebBase"};
inline constexpr QLatin1StringView serviceMessageMediaBase{"serviceMessageMediaBase"};
inline constexpr QLatin1StringView serviceConsumerKey{"serviceConsumerKey"};
inline constexpr QLatin1StringView serviceConsumerSecret{"serviceConsumerSecret"};
} // namespace nuvra::platform::SettingsKeys
