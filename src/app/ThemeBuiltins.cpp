/*
 * Builds the built-in palettes and hands each out as a shared, immutable object. The palettes
 * written as hexadecimal texts go through make; the two desktop ones go through makeDesktop, which
 * spreads a small table of system colours over the palette's fields. Each accessor keeps its
 * palette in a function-local static, so construction runs once, even with several threads
 * calling, and later calls return the same pointer. The colour lists are matched to fields by
 * position alone, so swapping two entries compiles and silently recolours the views.
 */
#include "app/ColorHelpers.h"
#include "app/Theme.h"

namespace nuvra::app {

namespace {

// Both texts are read as Latin-1, one character per byte, so a UTF-8 literal with an accent would
// come out garbled.
ThemePtr make(const char* name, const char* label, ThemeStyle style, const ThemeHexColors& colors) {
    return std::make_shared<const Theme>(QString::fromLatin1(name), QString::fromLatin1(label), style, colors);
}

// Channels run from 0 to 255 but alpha is a fraction from 0 to 1; leaving it out gives an opaque
// colour.
QColor rgba(int r, int g, int b, double alpha = 1.0) {
    QColor color(r, g, b);
    color.setAlphaF(float(alpha));
    return color;
}

// The desktop palettes are made of the system's standard light and dark colours, fixed at
// creation: background, grouped background, label, separator, fills and the system blue.
struct SystemColors {
    QColor background, secondaryBackground, label, secondaryLabel, separator, opaqueSeparator;
    QColor tertiaryFill, quaternaryFill;
};

const SystemColors& lightSystemColors() {
    // Some entries are translucent and depend on what lies beneath: the secondary label, 60,60,67
    // at 0.6, comes out near 138,138,142 on white (60 × 0.6 + 255 × 0.4 = 138).
    static const SystemColors kColors{rgba(255, 255, 255),       rgba(242, 242, 247),      rgba(0, 0, 0),
                                      rgba(60, 60, 67, 0.6),     rgba(60, 60, 67, 0.29),   rgba(198, 198, 200),
                                      rgba(118, 118, 128, 0.12), rgba(116, 116, 128, 0.08)};
    return kColors;
}

const SystemColors& darkSystemColors() {
    // Same field order as the light table. On the black background the secondary label,
    // 235,235,245 at 0.6, comes out as about 141,141,147.
    static const SystemColors kColors{
        rgba(0, 0, 0),         rgba(28, 28, 30), rgba(255, 255, 255),       rgba(235, 235, 245, 0.6),
        rgba(84, 84, 88, 0.6), rgba(56, 56, 58), rgba(118, 118, 128, 0.24), rgba(118, 118, 128, 0.18)};
    return kColors;
}

ThemePtr makeDesktop(const char* name, const char* label, ThemeStyle style, const SystemColors& system,
                     const QColor& tint) {
    // Under a floating column: darkens what it covers, in either style.
    const QColor dimming = rgba(0, 0, 0, 0.4);
    // Thirteen fields are filled from fewer system colours: the toolbar shares the secondary
    // background, the label colour serves both the toolbar foreground and the primary text, and
    // the separator also colours inactive tabs. Changing one table entry therefore changes every
    // field that draws on it.
    const ThemeColors colors{system.background,      system.secondaryBackground, system.secondaryBackground,
                             system.label,           system.separator,           tint,
                             system.label,           system.secondaryLabel,      system.tertiaryFill,
                             system.opaqueSeparator, system.separator,           dimming,
                             system.quaternaryFill};
    return std::make_shared<const Theme>(QString::fromLatin1(name), QString::fromLatin1(label), style, colors);
}

} // namespace

ThemePtr Theme::defaultLight() {
    // The closing nullopt leaves the alert background to fall back to the main background, here
    // "fff".
    static const ThemePtr kTheme = make("defaultLightTheme", "Default", ThemeStyle::Light,
                                        {"fff", "EFEFF4", "F9F9F9", "000", "999", "6484CE", "3a3a3a", "666", "f8f8f8",
                                         "d8d8d8", "999", "ccc", "ddd", std::nullopt});
    return kTheme;
}

ThemePtr Theme::alternateLight() {
    static const ThemePtr kTheme = make("alternateLightTheme", "Light", ThemeStyle::Light,
                                        {"ECEFF4", "D8DEE9", "E5E9F0", "2E3440", "999", "5D80AE", "2E3440", "3B4253",
                                         "E5E9F0", "d8d8d8", "999", "B9BEC8", "E5E9F0", std::nullopt});
    return kTheme;
}

ThemePtr Theme::sepia() {
    static const ThemePtr kTheme = make("sepia", "Sepia", ThemeStyle::Light,
                                        {"fdf6e3", "ded8c5", "eee8d5", "657b83", "999", "cb4b16", "586e75", "657b83",
                                         "eee8d5", "e4dbbe", "93a1a1", "B9BEC8", "eee8d5", std::nullopt});
    return kTheme;
}

ThemePtr Theme::defaultDark() {
    static const ThemePtr kTheme = make("defaultDarkTheme", "Darker", ThemeStyle::Dark,
                                        {"292929", "111", "222222", "eeeeee", "1a1a1a", "88A4E7", "eeeeee", "c5c5c5",
                                         "363636", "555", "666", "444", "393939", std::nullopt});
    return kTheme;
}

ThemePtr Theme::alternativeDark() {
    // Labels do not identify a palette: this one and desktopDark both read "Dark", just as
    // alternateLight and desktopLight both read "Light". The names differ.
    static const ThemePtr kTheme = make("alternativeDarkTheme", "Dark", ThemeStyle::Dark,
                                        {"3B4253", "2E3440", "434C5F", "eeeeee", "282D37", "86C0D1", "eeeeee", "c5c5c5",
                                         "434C5F", "4C566B", "ACB1B9", "2E3440", "434C5F", std::nullopt});
    return kTheme;
}

ThemePtr Theme::black() {
    // The one built-in palette with its own alert background: the fallback would give alerts the
    // same "000" as the screens behind them.
    static const ThemePtr kTheme = make("blackTheme", "Black", ThemeStyle::Dark,
                                        {"000", "0a0a0a", "111", "eeeeee", "1a1a1a", "98B4D0", "eeeeee", "c5c5c5",
                                         "151515", "222", "666", "333", "222", QStringLiteral("333")});
    return kTheme;
}

ThemePtr Theme::desktopLight() {
    static const ThemePtr kTheme =
        makeDesktop("macLightTheme", "Light", ThemeStyle::Light, lightSystemColors(), rgba(0, 122, 255));
    return kTheme;
}

ThemePtr Theme::desktopDark() {
    // The tint is the same text as in defaultDark but a separate copy, so changing one leaves the
    // other as it was.
    static const ThemePtr kTheme =
        makeDesktop("macDarkTheme", "Dark", ThemeStyle::Dark, darkSystemColors(), colorFromHex(u"88A4E7"));
    return kTheme;
}

} // namespace nuvra::app
