#pragma once

#include "app/Theme.h"
#include "settings/Location.h"
#include "settings/SwipeGestures.h"

#include <QColor>
#include <QDateTime>
#include <QLatin1StringView>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace nuvra::settings {

// A simple value under its key in the standard defaults: a missing key or a value of another kind
// reads as the fallback. Instantiated for bool, double and QString.
template <typename T>
struct SimpleSetting {
    QLatin1StringView key;
    T fallback;
    T get() const;
    void set(const T& value) const;
};

// A simple value that may be absent (a value of another kind reads as absent). Instantiated for
// double, QString and QVariantList.
template <typename T>
struct OptionalSetting {
    QLatin1StringView key;
    std::optional<T> get() const;
    void set(const T& value) const;
    void remove() const;
};

// Whatever value is stored under the key, as text: empty when there is none or it has no text form.
struct LooseTextSetting {
    QLatin1StringView key;
    QString get() const;
};

// A number under its key in the standard defaults, held to [low, high]: a stored value outside
// reads as the nearest bound (logged once), a missing one, one of another kind or one that is not
// finite as the fallback.
struct RangedSetting {
    QLatin1StringView key;
    double fallback;
    double low;
    double high;
    double get() const;
    void set(double value) const;
};

// The typed view of the user settings in the standard defaults, for the libraries from this one
// up (those below read through platform/Settings.h). Simple values are read and written through
// SimpleSetting and OptionalSetting; the other accessors exist where a value needs encoding, a
// range check or an announcement. Structured values are stored as JSON data and read
// back strictly: a missing key, a value of another kind or data that does not decode yields the
// built-in value. Safe on any thread.
class Default {
public:
    // Registers the eleven built-in values ("columnSize" as the integer 360). Registration lives in
    // memory only and never overrides a stored value. Called once at launch.
    static void registerDefaults();
    static QVariantMap registeredValues();

    static const SimpleSetting<bool> kUseCompactLayout; // false
    static const SimpleSetting<bool> kShowTabLabels;    // false when nothing is registered
    static const RangedSetting kColumnSize;             // 360, from 300 to 600
    static const OptionalSetting<double> kSidebarSize;
    static const OptionalSetting<QString> kWebBrowser;
    static const SimpleSetting<QString> kTranslatorHost;          // "translate.google.com"
    static const SimpleSetting<QString> kUsageReportingAppSecret; // all zeros
    static const OptionalSetting<QVariantList> kSceneSessions;
    static const OptionalSetting<double> kBetaCheck; // seconds since 1970 of the last check
    static const OptionalSetting<QString> kBetaVersionUrl;
    static const OptionalSetting<QString> kBetaDownloadUrl;
    static const SimpleSetting<bool> kUseSmallColumns; // true
    static const OptionalSetting<QString> kAlternateIconName;
    static const LooseTextSetting kGifSearchBase;
    static const LooseTextSetting kGifSearchApiKey;
    static const SimpleSetting<QString> kCameraSource; // empty: the first video device
    static const OptionalSetting<QString> kPhotoServicePostBase;

    struct PaletteSetting {
        QLatin1StringView key;
        app::ThemePtr (*builtIn)();
        app::ThemePtr get() const;               // the stored palette, or the built-in one
        void set(const app::Theme& theme) const; // posts nothing: the caller applies the theme
    };
    static const PaletteSetting kSelectedLightTheme; // built-in: "defaultLightTheme"
    static const PaletteSetting kSelectedDarkTheme;  // built-in: "defaultDarkTheme"

    struct TrendsLocationSetting {
        std::optional<Location> get() const;
        void set(const std::optional<Location>& location) const; // none is stored as JSON null
    };
    static const TrendsLocationSetting kTrendsLocation;

    struct StatusCellLayoutSetting {
        int get() const; // 0 regular, 1 wide, 2 compact; anything else reads as 0
        void set(int layout) const;
    };
    static const StatusCellLayoutSetting kStatusCellLayout;

    struct MutedTintColorSetting {
        // Stores the colour's AARRGGBB text, or removes the key for none or a colour without text.
        void set(const std::optional<QColor>& color) const;
    };
    static const MutedTintColorSetting kMutedTintColor;

    struct TintColorSetting {
        // Stores the colour's text as the theme reads it, or removes the key for none or a colour without text.
        void set(const std::optional<QColor>& color) const;
    };
    static const TintColorSetting kTintColor;

    struct LastDataTrimSetting {
        double get() const;                                   // seconds since 1970; 0 when never written
        void set(const std::optional<QDateTime>& time) const; // none removes the key
    };
    static const LastDataTrimSetting kLastDataTrim;

    struct SwipeGesturesSetting {
        SwipeGestures get() const;
        // Stores the gestures, then posts "it.orbeck.ios.nuvra.swipe-actions-did-change".
        void set(const SwipeGestures& gestures) const;
    };
    static const SwipeGesturesSetting kSwipeGestures;

    static constexpr QLatin1StringView kSwipeActionsDidChange{"it.orbeck.ios.nuvra.swipe-actions-did-change"};
};

} // namespace nuvra::settings
