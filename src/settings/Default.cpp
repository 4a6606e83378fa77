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

const SimpleSetting<bool> Default::useCompactLayout{keys::useCompactLayout, false};
const SimpleSetting<bool> Default::showTabLabels{keys::showTabLabels, false};
const RangedSetting Default::columnSize{keys::columnSize, 360, 300, 600};
const OptionalSetting<double> Default::sidebarSize{keys::sidebarSize};
const OptionalSetting<QString> Default::webBrowser{keys::webBrowser};
const SimpleSetting<QString> Default::translatorHost{keys::translatorHost, QStringLiteral("translate.google.com")};
const SimpleSetting<QString> Default::usageReportingAppSecret{keys::usageReportingAppSecret,
                                                              QStringLiteral("00000000-0000-0000-0000-000000000000")};
const OptionalSetting<QVariantList> Default::sceneSessions{keys::sceneSessions};
const OptionalSetting<double> Default::betaCheck{keys::betaCheck};
const OptionalSetting<QString> Default::betaVersionUrl{keys::betaVersionUrl};
const OptionalSetting<QString> Default::betaDownloadUrl{keys::betaDownloadUrl};
const SimpleSetting<bool> Default::useSmallColumns{keys::useSmallColumns, true};
const OptionalSetting<QString> Default::alternateIconName{keys::alternateIconName};
const LooseTextSetting Default::gifSearchBase{keys::gifSearchBase};
const LooseTextSetting Default::gifSearchApiKey{keys::gifSearchApiKey};
const SimpleSetting<QString> Default::cameraSource{keys::cameraSource, QString()};
const OptionalSetting<QString> Default::photoServicePostBase{keys::photoServicePostBase};

const Default::PaletteSetting Default::selectedLightTheme{platform::SettingsKeys::selectedLightTheme,
                                                          &app::Theme::defaultLight};
const Default::PaletteSetting Default::selectedDarkTheme{platform::SettingsKeys::selectedDarkTheme,
                                                         &app::Theme::defaultDark};
const Default::TrendsLocationSetting Default::trendsLocation{};
const Default::StatusCellLayoutSetting Default::statusCellLayout{};
const Default::MutedTintColorSetting Default::mutedTintColor{};
const Default::TintColorSetting Default::tintColor{};
const Default::LastDataTrimSetting Default::lastDataTrim{};
const Default::SwipeGesturesSetting Default::swipeGestures{};

QVariantMap Default::registeredValues() {
    return {
        {keys::roundAvatar, true},
        {keys::dateFormat, QStringLiteral("relative")},
        {keys::webBrowser, QStringLiteral("nuvra")},
        {keys::textSize, qlonglong(0)},
        {keys::showTabSuggestion, true},
        {keys::syncReadingPosition, true},
        {keys::useSmallColumns, true},
        {keys::showTabLabels, true},
        {keys::useSystemTintMode, true},
        {keys::fullsizeMedia, true},
        {keys::columnSize, qlonglong(360)},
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
    const auto data = defaults().dataValue(platform::SettingsKeys::trendsLocation);
    return data ? Location::decode(*data) : std::nullopt;
}

void Default::TrendsLocationSetting::set(const std::optional<Location>& location) const {
    defaults().setValue(platform::SettingsKeys::trendsLocation, location ? location->encode() : QByteArray("null"));
}

int Default::StatusCellLayoutSetting::get() const {
    const qlonglong layout = defaults().integerValue(platform::SettingsKeys::statusCellLayout).value_or(0);
    return layout >= 0 && layout <= 2 ? int(layout) : 0;
}

void Default::StatusCellLayoutSetting::set(int layout) const {
    defaults().setValue(platform::SettingsKeys::statusCellLayout, qlonglong(layout));
}

void Default::TintColorSetting::set(const std::optional<QColor>& color) const {
    platform::settings::setTintColorText(color ? app::hexString(*color) : std::nullopt);
}

void Default::MutedTintColorSetting::set(const std::optional<QColor>& color) const {
    const auto text = color ? app::hexString(*color) : std::nullopt;
    if (text)
        defaults().setValue(platform::SettingsKeys::mutedTintColor, *text);
    else
        defaults().remove(platform::SettingsKeys::mutedTintColor);
}

double Default::LastDataTrimSetting::get() const {
    return platform::settings::lastDataTrim();
}

void Default::LastDataTrimSetting::set(const std::optional<QDateTime>& time) const {
    platform::settings::setLastDataTrim(time ? std::optional<double>(double(time->toMSecsSinceEpoch()) / 1000.0)
                                             : std::nullopt);
}

SwipeGestures Default::SwipeGesturesSetting::get() const {
    const auto data = defaults().dataValue(platform::SettingsKeys::swipeGestures);
    if (data) {
        if (auto stored = SwipeGestures::decode(*data))
            return *stored;
    }
    return SwipeGestures::builtIn();
}

void Default::SwipeGesturesSetting::set(const SwipeGestures& gestures) const {
    defaults().setValue(platform::SettingsKeys::swipeGestures, gestures.encode());
    platform::NotificationCenter::defaultCenter().post(swipeActionsDidChange);
}

} // namespace nuvra::settings
