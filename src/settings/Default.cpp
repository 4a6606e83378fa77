#include "settings/Default.h"

#include "app/ColorHelpers.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

namespace nuvra::settings {

namespace keys = platform::SettingsKeys;

namespace {

platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

std::optional<bool> read(QLatin1StringView key, bool*) {
    return defaults().boolValue(key);
}
std::optional<double> read(QLatin1StringView key, double*) {
    return defaults().doubleValue(key);
}
std::optional<QString> read(QLatin1StringView key, QString*) {
    return defaults().stringValue(key);
}
std::optional<QVariantList> read(QLatin1StringView key, QVariantList*) {
    return defaults().arrayValue(key);
}

} // namespace

template <typename T>
T SimpleSetting<T>::get() const {
    return read(key, static_cast<T*>(nullptr)).value_or(fallback);
}

template <typename T>
void SimpleSetting<T>::set(const T& value) const {
    defaults().setValue(key, QVariant::fromValue(value));
}

template <typename T>
std::optional<T> OptionalSetting<T>::get() const {
    return read(key, static_cast<T*>(nullptr));
}

template <typename T>
void OptionalSetting<T>::set(const T& value) const {
    defaults().setValue(key, QVariant::fromValue(value));
}

template <typename T>
void OptionalSetting<T>::remove() const {
    defaults().remove(key);
}

QString LooseTextSetting::get() const {
    return defaults().object(key).toString();
}

double RangedSetting::get() const {
    const std::optional<double> stored = defaults().doubleValue(key);
    return stored ? platform::settings::clampedSetting(key, *stored, low, high, fallback) : fallback;
}

void RangedSetting::set(double value) const {
    defaults().setValue(key, value);
}

template struct SimpleSetting<bool>;
template struct SimpleSetting<double>;
template struct SimpleSetting<QString>;
template struct OptionalSetting<double>;
template struct OptionalSetting<QString>;
template struct OptionalSetting<QVariantList>;

const SimpleSetting<bool> Default::kUseCompactLayout{keys::kUseCompactLayout, false};
const SimpleSetting<bool> Default::kShowTabLabels{keys::kShowTabLabels, false};
const RangedSetting Default::kColumnSize{keys::kColumnSize, 360, 300, 600};
const OptionalSetting<double> Default::kSidebarSize{keys::kSidebarSize};
const OptionalSetting<QString> Default::kWebBrowser{keys::kWebBrowser};
const SimpleSetting<QString> Default::kTranslatorHost{keys::kTranslatorHost, QStringLiteral("translate.google.com")};
const SimpleSetting<QString> Default::kUsageReportingAppSecret{keys::kUsageReportingAppSecret,
                                                               QStringLiteral("00000000-0000-0000-0000-000000000000")};
const OptionalSetting<QVariantList> Default::kSceneSessions{keys::kSceneSessions};
const OptionalSetting<double> Default::kBetaCheck{keys::kBetaCheck};
const OptionalSetting<QString> Default::kBetaVersionUrl{keys::kBetaVersionUrl};
const OptionalSetting<QString> Default::kBetaDownloadUrl{keys::kBetaDownloadUrl};
const SimpleSetting<bool> Default::kUseSmallColumns{keys::kUseSmallColumns, true};
const OptionalSetting<QString> Default::kAlternateIconName{keys::kAlternateIconName};
const LooseTextSetting Default::kGifSearchBase{keys::kGifSearchBase};
const LooseTextSetting Default::kGifSearchApiKey{keys::kGifSearchApiKey};
const SimpleSetting<QString> Default::kCameraSource{keys::kCameraSource, QString()};
const OptionalSetting<QString> Default::kPhotoServicePostBase{keys::kPhotoServicePostBase};

const Default::PaletteSetting Default::kSelectedLightTheme{platform::SettingsKeys::kSelectedLightTheme,
                                                           &app::Theme::defaultLight};
const Default::PaletteSetting Default::kSelectedDarkTheme{platform::SettingsKeys::kSelectedDarkTheme,
                                                          &app::Theme::defaultDark};
const Default::TrendsLocationSetting Default::kTrendsLocation{};
const Default::StatusCellLayoutSetting Default::kStatusCellLayout{};
const Default::MutedTintColorSetting Default::kMutedTintColor{};
const Default::TintColorSetting Default::kTintColor{};
const Default::LastDataTrimSetting Default::kLastDataTrim{};
const Default::SwipeGesturesSetting Default::kSwipeGestures{};

QVariantMap Default::registeredValues() {
    return {
        {keys::kRoundAvatar, true},
        {keys::kDateFormat, QStringLiteral("relative")},
        {keys::kWebBrowser, QStringLiteral("nuvra")},
        {keys::kTextSize, qlonglong(0)},
        {keys::kShowTabSuggestion, true},
        {keys::kSyncReadingPosition, true},
        {keys::kUseSmallColumns, true},
        {keys::kShowTabLabels, true},
        {keys::kUseSystemTintMode, true},
        {keys::kFullsizeMedia, true},
        {keys::kColumnSize, qlonglong(360)},
    };
}

void Default::registerDefaults() {
    defaults().registerDefaults(registeredValues());
}

app::ThemePtr Default::PaletteSetting::get() const {
    const auto data = defaults().dataValue(key);
    if (data) {
        if (app::ThemePtr stored = app::Theme::decode(*data))
            return stored;
    }
    return builtIn();
}

void Default::PaletteSetting::set(const app::Theme& theme) const {
    defaults().setValue(key, theme.encode());
}

std::optional<Location> Default::TrendsLocationSetting::get() const {
    const auto data = defaults().dataValue(platform::SettingsKeys::kTrendsLocation);
    return data ? Location::decode(*data) : std::nullopt;
}

void Default::TrendsLocationSetting::set(const std::optional<Location>& location) const {
    defaults().setValue(platform::SettingsKeys::kTrendsLocation, location ? location->encode() : QByteArray("null"));
}

int Default::StatusCellLayoutSetting::get() const {
    const qlonglong layout = defaults().integerValue(platform::SettingsKeys::kStatusCellLayout).value_or(0);
    return layout >= 0 && layout <= 2 ? int(layout) : 0;
}

void Default::StatusCellLayoutSetting::set(int layout) const {
    defaults().setValue(platform::SettingsKeys::kStatusCellLayout, qlonglong(layout));
}

void Default::TintColorSetting::set(const std::optional<QColor>& color) const {
    platform::settings::setTintColorText(color ? app::hexString(*color) : std::nullopt);
}

void Default::MutedTintColorSetting::set(const std::optional<QColor>& color) const {
    const auto text = color ? app::hexString(*color) : std::nullopt;
    if (text)
        defaults().setValue(platform::SettingsKeys::kMutedTintColor, *text);
    else
        defaults().remove(platform::SettingsKeys::kMutedTintColor);
}

double Default::LastDataTrimSetting::get() const {
    return platform::settings::lastDataTrim();
}

void Default::LastDataTrimSetting::set(const std::optional<QDateTime>& time) const {
    platform::settings::setLastDataTrim(time ? std::optional<double>(double(time->toMSecsSinceEpoch()) / 1000.0)
                                             : std::nullopt);
}

SwipeGestures Default::SwipeGesturesSetting::get() const {
    const auto data = defaults().dataValue(platform::SettingsKeys::kSwipeGestures);
    if (data) {
        if (auto stored = SwipeGestures::decode(*data))
            return *stored;
    }
    return SwipeGestures::builtIn();
}

void Default::SwipeGesturesSetting::set(const SwipeGestures& gestures) const {
    defaults().setValue(platform::SettingsKeys::kSwipeGestures, gestures.encode());
    platform::NotificationCenter::defaultCenter().post(kSwipeActionsDidChange);
}

} // namespace nuvra::settings
