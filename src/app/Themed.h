#pragma once

#include "app/Theme.h"
#include "platform/NotificationCenter.h"

#include <QColor>
#include <QVariantMap>

// The theming contract of every themed widget, window and controller.
//
// A themed class derives from UIResponderTheme beside its Qt base, overrides onThemeChange (and
// onTextSizeChange when it sizes text), and calls registerForThemeChanges() /
// registerForTextSizeChanges() as the LAST statement of its constructor. Each call delivers the
// current value at once, so it must run where the most-derived class is complete: a virtual call
// from a base constructor would stop at the base's override. A subclass that overrides the
// callbacks of a themed base therefore calls the registration again at the end of its own
// constructor; the observation stays single, and the delivery then reaches the override.
//
// The observation ends when the object goes away. Theme changes arrive on the main thread.
class UIResponderTheme {
public:
    UIResponderTheme() = default;
    UIResponderTheme(const UIResponderTheme&) = delete;
    UIResponderTheme& operator=(const UIResponderTheme&) = delete;
    virtual ~UIResponderTheme();

    // Palette, tint and muted tint to draw with. The tints are the user's accent colours
    // ("tintColor", "mutedTintColor") when set, else the palette's.
    virtual void onThemeChange(const Theme& theme, const QColor& tint, const QColor& mutedTint);
    // Points added to the base font sizes.
    virtual void onTextSizeChange(double size);

    void registerForThemeChanges();
    void registerForTextSizeChanges();

    // The handlers of "theme_changed" and "TestSizeChange"; a payload without a usable value is
    // ignored.
    void updateTheme(const QVariantMap& userInfo);
    void updateTextSize(const QVariantMap& userInfo);

protected:
    // The interface style this object is drawn in: for a widget, its window's forced style or the
    // system's; otherwise the system's.
    virtual InterfaceStyle traitInterfaceStyle() const;

private:
    void deliverTheme(const ThemeResolver& resolver, InterfaceStyle style);

    platform::NotificationToken themeObservation_;
    platform::NotificationToken textSizeObservation_;
};
