/*
 * Names the settings keys as compile-time constants and holds no values and no logic. Each
 * constant is a view onto a string literal, so it needs no allocation, no start-up code and no
 * owner, and being inline it is one object however many source files include the header. The
 * constant's name can be changed freely in the code, while the text in braces is the part that
 * ties it to stored data.
 */
#pragma once

#include <QLatin1StringView>

// Keys of the settings in the standard defaults suite: the one place each key is spelled. Readers
// use these constants or the typed accessors of platform/Settings.h. The texts are what the
// settings file holds; they never change.
namespace nuvra::platform::SettingsKeys {
// A new key needs a text no other constant here uses: two constants with the same text would read
// and overwrite one stored value. Keep the text plain ASCII as well, because the view takes each
// byte as one Latin-1 character and a multi-byte character would turn into several wrong ones.
inline constexpr QLatin1StringView kRoundAvatar{"roundAvatar"};
inline constexpr QLatin1StringView kDateFormat{"dateFormat"};
inline constexpr QLatin1StringView kWebBrowser{"webBrowser"};
inline constexpr QLatin1StringView kTextSize{"textSize"};
inline constexpr QLatin1StringView kShowTabSuggestion{"showTabSuggestion"};
inline constexpr QLatin1StringView kSyncReadingPosition{"syncReadingPosition"};
inline constexpr QLatin1StringView kUseSmallColumns{"useSmallColumns"};
inline constexpr QLatin1StringView kShowTabLabels{"showTabLabels"};
inline constexpr QLatin1StringView kUseSystemTintMode{"useSystemTintMode"};
inline constexpr QLatin1StringView kFullsizeMedia{"fullsizeMedia"};
inline constexpr QLatin1StringView kColumnSize{"columnSize"};
inline constexpr QLatin1StringView kUseCompactLayout{"useCompactLayout"};
inline constexpr QLatin1StringView kSelectedThemeStyle{"selectedThemeStyle"};
inline constexpr QLatin1StringView kSelectedLightTheme{"selectedLightTheme"};
inline constexpr QLatin1StringView kSelectedDarkTheme{"selectedDarkTheme"};
inline constexpr QLatin1StringView kTintColor{"tintColor"};
inline constexpr QLatin1StringView kMutedTintColor{"mutedTintColor"};
inline constexpr QLatin1StringView kStatusCellLayout{"statusCellLayout"};
inline constexpr QLatin1StringView kTrendsLocation{"trendsLocation"};
inline constexpr QLatin1StringView kLastDataTrim{"lastDataTrim"};
inline constexpr QLatin1StringView kSwipeGestures{"swipeGestures"};
inline constexpr QLatin1StringView kCurrentAccount{"currentAccount"};
// The one text that doesn't follow from its constant's name: the others drop the k and lower the
// next letter, as kColumnSize gives columnSize. Spelling this one the same way would look up a
// different key and miss the size already saved.
inline constexpr QLatin1StringView kSidebarSize{"sidebar-size"};
inline constexpr QLatin1StringView kShowTweetActions{"showTweetActions"};
inline constexpr QLatin1StringView kAlternateIconName{"alternateIconName"};
inline constexpr QLatin1StringView kBetaCheck{"betaCheck"};
inline constexpr QLatin1StringView kFirstLaunch{"firstLaunch"};
inline constexpr QLatin1StringView kReduceMotion{"reduceMotion"};
inline constexpr QLatin1StringView kTranslatorHost{"translatorHost"};
inline constexpr QLatin1StringView kSceneSessions{"sceneSessions"};
inline constexpr QLatin1StringView kUnheardAnnouncement{"unheardAnnouncement"};
// Just the name under which the value is looked up; the value itself doesn't belong in this
// header.
inline constexpr QLatin1StringView kUsageReportingAppSecret{"usageReportingAppSecret"};
inline constexpr QLatin1StringView kBetaVersionUrl{"betaVersionUrl"};
inline constexpr QLatin1StringView kBetaDownloadUrl{"betaDownloadUrl"};
inline constexpr QLatin1StringView kGifSearchBase{"gifSearchBase"};
inline constexpr QLatin1StringView kGifSearchApiKey{"gifSearchApiKey"};
inline constexpr QLatin1StringView kCameraSource{"cameraSource"};
inline constexpr QLatin1StringView kPhotoServicePostBase{"photoServicePostBase"};

// Where the service lives and how the application signs towards it.
inline constexpr QLatin1StringView kServiceRoot{"serviceRoot"};
inline constexpr QLatin1StringView kServiceApiBase{"serviceApiBase"};
inline constexpr QLatin1StringView kServiceUploadBase{"serviceUploadBase"};
inline constexpr QLatin1StringView kServiceOAuthBase{"serviceOAuthBase"};
inline constexpr QLatin1StringView kServiceWebBase{"serviceWebBase"};
inline constexpr QLatin1StringView kServiceMessageMediaBase{"serviceMessageMediaBase"};
inline constexpr QLatin1StringView kServiceConsumerKey{"serviceConsumerKey"};
inline constexpr QLatin1StringView kServiceConsumerSecret{"serviceConsumerSecret"};
} // namespace nuvra::platform::SettingsKeys
