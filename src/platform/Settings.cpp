/*
 * Reads and writes single settings as typed values under fixed keys of the defaults. Getters turn
 * an absent value into a fallback or leave it empty for the caller. Setters store what they are
 * given without checking ranges, so bounds are applied on reading. The only state kept here is the
 * set of names already logged as out of range, shared by all threads.
 */
#include "platform/Settings.h"

#include "platform/LogCategories.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace nuvra::platform::settings {

namespace {

QString key(QLatin1StringView name) {
    return QString(name);
}

// A plain cast would turn a number too large for an int into an unrelated one: 3000000000 becomes
// 2147483647 here, not -1294967296.
int clampedInt(qlonglong value) {
    return int(std::clamp<qlonglong>(value, INT_MIN, INT_MAX));
}

} // namespace

bool roundAvatar(const UserDefaults& defaults) {
    return defaults.boolValue(key(SettingsKeys::kRoundAvatar)).value_or(true);
}

QString dateFormat(const UserDefaults& defaults) {
    return defaults.stringValue(key(SettingsKeys::kDateFormat)).value_or(QStringLiteral("relative"));
}

bool syncReadingPosition(const UserDefaults& defaults) {
    return defaults.boolValue(key(SettingsKeys::kSyncReadingPosition)).value_or(true);
}

bool fullsizeMedia(const UserDefaults& defaults) {
    return defaults.boolValue(key(SettingsKeys::kFullsizeMedia)).value_or(true);
}

bool showTweetActions(const UserDefaults& defaults) {
    return defaults.boolValue(key(SettingsKeys::kShowTweetActions)).value_or(false);
}

void setRoundAvatar(bool on, UserDefaults& defaults) {
    defaults.setValue(key(SettingsKeys::kRoundAvatar), on);
}

void setDateFormat(const QString& format, UserDefaults& defaults) {
    defaults.setValue(key(SettingsKeys::kDateFormat), format);
}

void setSyncReadingPosition(bool on, UserDefaults& defaults) {
    defaults.setValue(key(SettingsKeys::kSyncReadingPosition), on);
}

void setFullsizeMedia(bool on, UserDefaults& defaults) {
    defaults.setValue(key(SettingsKeys::kFullsizeMedia), on);
}

void setShowTweetActions(bool on, UserDefaults& defaults) {
    defaults.setValue(key(SettingsKeys::kShowTweetActions), on);
}

// Held only to the range of an int, so a style the caller does not know can come back.
int selectedThemeStyle(const UserDefaults& defaults) {
    return clampedInt(defaults.integerValue(key(SettingsKeys::kSelectedThemeStyle)).value_or(0));
}

void setSelectedThemeStyle(int style, UserDefaults& defaults) {
    defaults.setValue(key(SettingsKeys::kSelectedThemeStyle), qlonglong(style));
}

bool useSystemTintMode(const UserDefaults& defaults) {
    return defaults.boolValue(key(SettingsKeys::kUseSystemTintMode)).value_or(false);
}

void setUseSystemTintMode(bool useSystem, UserDefaults& defaults) {
    defaults.setValue(key(SettingsKeys::kUseSystemTintMode), useSystem);
}

std::optional<QString> tintColorText(const UserDefaults& defaults) {
    return defaults.stringValue(key(SettingsKeys::kTintColor));
}

// Removing the key, rather than storing an empty text, keeps "not set" apart from a text that was
// stored.
void setTintColorText(const std::optional<QString>& text, UserDefaults& defaults) {
    if (text)
        defaults.setValue(key(SettingsKeys::kTintColor), *text);
    else
        defaults.remove(key(SettingsKeys::kTintColor));
}

std::optional<QString> mutedTintColorText(const UserDefaults& defaults) {
    return defaults.stringValue(key(SettingsKeys::kMutedTintColor));
}

int textSize(const UserDefaults& defaults) {
    const double stored = defaults.doubleValue(key(SettingsKeys::kTextSize)).value_or(0);
    // Clamped before it is rounded, which keeps lround() within range: 12 reads as 8, -10 as -4,
    // 2.5 as 3, and a missing or non-finite value as 0.
    return int(std::lround(clampedSetting(SettingsKeys::kTextSize, stored, kSmallestTextSize, kLargestTextSize, 0)));
}

// Stored unclamped: a size outside the slider's steps is corrected only in what textSize()
// returns, and the stored number stays as it is.
void setTextSize(int size, UserDefaults& defaults) {
    defaults.setValue(key(SettingsKeys::kTextSize), qlonglong(size));
}

std::optional<QString> currentAccount(const UserDefaults& defaults) {
    return defaults.stringValue(key(SettingsKeys::kCurrentAccount));
}

void setCurrentAccount(const QString& accountId, UserDefaults& defaults) {
    defaults.setValue(key(SettingsKeys::kCurrentAccount), accountId);
}

double clampedSetting(QLatin1StringView name, double value, double low, double high, double fallback) {
    // Comes first because NaN fails both comparisons below and std::clamp cannot bound it. An
    // infinity also takes the fallback, not the nearest bound.
    if (!std::isfinite(value))
        return fallback;
    if (value >= low && value <= high)
        return value;
    // Shared by all calls in the process, hence the mutex. Only the name is remembered, so a
    // second bad value of the same setting is clamped without a log line.
    static std::mutex mutex;
    static QSet<QString> logged;
    {
        std::lock_guard lock(mutex);
        if (!logged.contains(key(name))) {
            logged.insert(key(name));
            qCWarning(lcPlatform).noquote() << "the setting" << name << "holds" << value << "outside" << low << "to"
                                            << high << "- read as the nearest";
        }
    }
    // `low` must not be above `high`, or std::clamp has no defined result.
    return std::clamp(value, low, high);
}

bool reduceMotion(const UserDefaults& defaults) {
    return defaults.boolValue(key(SettingsKeys::kReduceMotion)).value_or(false);
}

QVariantMap serviceSettings(const UserDefaults& defaults) {
    QVariantMap values;
    for (const QLatin1StringView name :
         {SettingsKeys::kServiceRoot, SettingsKeys::kServiceApiBase, SettingsKeys::kServiceUploadBase,
          SettingsKeys::kServiceOAuthBase, SettingsKeys::kServiceWebBase, SettingsKeys::kServiceMessageMediaBase,
          SettingsKeys::kServiceConsumerKey, SettingsKeys::kServiceConsumerSecret}) {
        const QVariant value = defaults.object(key(name));
        // An invalid QVariant stands for a key with no value; leaving it out lets the caller tell
        // it from one stored empty.
        if (value.isValid())
            values.insert(key(name), value);
    }
    return values;
}

double lastDataTrim(const UserDefaults& defaults) {
    return defaults.doubleValue(key(SettingsKeys::kLastDataTrim)).value_or(0.0);
}

void setLastDataTrim(std::optional<double> secondsSince1970, UserDefaults& defaults) {
    if (secondsSince1970)
        defaults.setValue(key(SettingsKeys::kLastDataTrim), *secondsSince1970);
    else
        defaults.remove(key(SettingsKeys::kLastDataTrim));
}

std::optional<QVariantMap> unheardAnnouncement(const UserDefaults& defaults) {
    return defaults.dictionaryValue(key(SettingsKeys::kUnheardAnnouncement));
}

// There is a single key, so a new announcement replaces one still waiting; passing none clears it
// once it has been told.
void setUnheardAnnouncement(const std::optional<QVariantMap>& announcement, UserDefaults& defaults) {
    if (announcement)
        defaults.setValue(key(SettingsKeys::kUnheardAnnouncement), *announcement);
    else
        defaults.remove(key(SettingsKeys::kUnheardAnnouncement));
}

} // namespace nuvra::platform::settings
