#pragma once

#include "app/Theme.h"
#include "platform/NotificationCenter.h"

#include <QColor>
#include <QVariantMap>
#include <memory>

class QWidget;

namespace nuvra::app {

// The theming contract of every themed widget, window and controller.
//
// A themed class derives from ResponderTheme beside its Qt base, overrides onThemeChange (and
// onTextSizeChange when it sizes text), and calls registerForThemeChanges() /
// registerForTextSizeChanges() anywhere in its constructor. The current values are not delivered
// inside that call but once the object is complete: at the next turn of the event loop, or, for a
// widget, when it is first polished (before it is first shown, and when a table takes a new cell),
// whichever comes first. So the most-derived override is reached, its members are ready, and a
// base and a subclass that both register still get one delivery. deliverPendingAppearance() hands
// over what is still owed at once, for code that measures or draws an object before either.
//
// A widget that is hidden inside a shown window when a theme change arrives (a recycled row, a
// part its row does not show) is restyled when it is next shown, or by deliverPendingAppearance(),
// instead of at once: nothing of it is on screen until then. Text-size changes, which change what
// it measures, arrive at once.
//
// The observation ends when the object goes away. Theme changes arrive on the main thread.
class ResponderTheme {
public:
    ResponderTheme();
    ResponderTheme(const ResponderTheme&) = delete;
    ResponderTheme& operator=(const ResponderTheme&) = delete;
    virtual ~ResponderTheme();

    // Palette, tint and muted tint to draw with. The tints are the user's accent colours
    // ("tintColor", "mutedTintColor") when set, else the palette's.
    virtual void onThemeChange(const Theme& theme, const QColor& tint, const QColor& mutedTint);
    // Points added to the base font sizes.
    virtual void onTextSizeChange(double size);

    void registerForThemeChanges();
    void registerForTextSizeChanges();
    // Delivers now the first theme and text size that registration still owes; nothing when none is.
    void deliverPendingAppearance();
    bool hasPendingAppearance() const { return themePending_ || textSizePending_ || !deferredTheme_.isEmpty(); }

    // The handlers of "theme_changed" and "TestSizeChange"; a payload without a usable value is
    // ignored.
    void updateTheme(const QVariantMap& userInfo);
    void updateTextSize(const QVariantMap& userInfo);

protected:
    // The interface style this object is drawn in: for a widget, its window's forced style or the
    // system's; otherwise the system's.
    virtual InterfaceStyle traitInterfaceStyle() const;

private:
    class FirstDelivery;
    class ShowWatch;
    void scheduleFirstDelivery();
    bool deferWhileHidden(const QVariantMap& userInfo);
    void deliverThemeChange(const QVariantMap& userInfo);
    void deliverTheme(const ThemeResolver& resolver, InterfaceStyle style);
    // This object as a widget, or null; found once (every theme change asks it of each receiver).
    QWidget* asWidget() const;

    mutable QWidget* widget_ = nullptr;
    std::unique_ptr<FirstDelivery> firstDelivery_;
    std::unique_ptr<ShowWatch> showWatch_;
    QVariantMap deferredTheme_; // the latest change that arrived while hidden
    bool themePending_ = false;
    bool textSizePending_ = false;

    platform::NotificationToken themeObservation_;
    platform::NotificationToken textSizeObservation_;
};

} // namespace nuvra::app
