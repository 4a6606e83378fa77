/*
 * Builds themes from hex or QColor palettes, compares them, and decides which of a light and dark
 * pair is drawn. Both palette constructors end in the one taking Stored, which fills the fields.
 * resolver() creates one shared ThemeResolver on first use through reloadResolver(), which
 * combines the palette source or the desktop pair with the user's settings; current() then asks it
 * for a theme. The resolver is cached, so a changed setting or palette source shows only after
 * another reloadResolver().
 */
#include "app/Theme.h"

#include "app/ColorHelpers.h"
#include "app/ThemeSettings.h"

namespace nuvra::app {

namespace {

constexpr double kMutedTintAlpha = 0.7;

// The values are matched by position and are all QColor, so the order must follow the fields of
// ThemeColors; a swapped pair would still compile.
ThemeColors colorsFromHex(const ThemeHexColors& hex) {
    return {colorFromHex(hex.mainBackground),         colorFromHex(hex.secondaryBackground),
            colorFromHex(hex.toolbarBackground),      colorFromHex(hex.toolbarForeground),
            colorFromHex(hex.toolbarSeparator),       colorFromHex(hex.tint),
            colorFromHex(hex.primaryTextColor),       colorFromHex(hex.secondaryTextColor),
            colorFromHex(hex.mediaPreviewBackground), colorFromHex(hex.quotedBorder),
            colorFromHex(hex.inactiveTabTintColor),   colorFromHex(hex.floatingOverlay),
            colorFromHex(hex.tableCellSelection)};
}

// Colours compare by their stored 8-bit channels, the precision of the stored form.
bool sameColor(const QColor& a, const QColor& b) {
    // QColor's own comparison also looks at the colour model, so the same colour held as RGB and
    // as HSV would differ without toRgb().
    return a.toRgb().rgba() == b.toRgb().rgba();
}

// Empty until the first reloadResolver(). As a function-local static it is built on first use,
// whatever order other files' statics are set up in.
std::optional<ThemeResolver>& sharedResolver() {
    static std::optional<ThemeResolver> resolver;
    return resolver;
}

Theme::PaletteSource& paletteSource() {
    static Theme::PaletteSource source;
    return source;
}

} // namespace

std::optional<ThemeStyle> themeStyleFromValue(qint64 value) {
    if (value == 0)
        return ThemeStyle::Light;
    if (value == 1)
        return ThemeStyle::Dark;
    return std::nullopt;
}

// The cast relies on InterfaceStyle being numbered 0 to 2; values such as -1 or 3 give no style
// instead of an invalid enum value.
std::optional<InterfaceStyle> interfaceStyleFromValue(qint64 value) {
    if (value >= 0 && value <= 2)
        return InterfaceStyle(value);
    return std::nullopt;
}

// The muted tint is derived from the tint, and a palette without an alert background uses its main
// background.
Theme::Theme(QString name, QString label, ThemeStyle style, const ThemeHexColors& colors)
    : Theme(Stored{}, std::move(name), std::move(label), style, colorsFromHex(colors),
            withAlpha(colorFromHex(colors.tint), kMutedTintAlpha),
            colors.alertBackground ? colorFromHex(*colors.alertBackground) : colorFromHex(colors.mainBackground)) {}

Theme::Theme(QString name, QString label, ThemeStyle style, const ThemeColors& colors)
    : Theme(Stored{}, std::move(name), std::move(label), style, colors, withAlpha(colors.tint, kMutedTintAlpha),
            colors.mainBackground) {}

// Takes the muted tint and alert background as given instead of deriving them, so values that were
// saved can be kept exactly.
Theme::Theme(Stored, QString name, QString label, ThemeStyle style, const ThemeColors& c, QColor mutedTint,
             QColor alertBackground)
    : name_(std::move(name)),
      label_(std::move(label)),
      style_(style),
      mainBackground_(c.mainBackground),
      secondaryBackground_(c.secondaryBackground),
      toolbarBackground_(c.toolbarBackground),
      toolbarForeground_(c.toolbarForeground),
      toolbarSeparator_(c.toolbarSeparator),
      tint_(c.tint),
      mutedTint_(std::move(mutedTint)),
      primaryTextColor_(c.primaryTextColor),
      secondaryTextColor_(c.secondaryTextColor),
      mediaPreviewBackground_(c.mediaPreviewBackground),
      quotedBorder_(c.quotedBorder),
      inactiveTabTintColor_(c.inactiveTabTintColor),
      floatingOverlay_(c.floatingOverlay),
      tableCellSelection_(c.tableCellSelection),
      alertBackground_(std::move(alertBackground)) {}

StatusBarStyle Theme::statusBarStyle() const {
    return style_ == ThemeStyle::Dark ? StatusBarStyle::LightContent : StatusBarStyle::DarkContent;
}

// The user's accent is looked up on each call and is not part of the theme, so operator== does not
// see it.
QColor Theme::resolvedTint() const {
    if (const auto text = ThemeSettings::tintColorText())
        return colorFromHex(*text);
    return tint_;
}

// Covers each field the constructor sets; a new field must be added here too, or themes differing
// only in it compare equal.
bool Theme::operator==(const Theme& o) const {
    return name_ == o.name_ && label_ == o.label_ && style_ == o.style_ &&
           sameColor(mainBackground_, o.mainBackground_) && sameColor(secondaryBackground_, o.secondaryBackground_) &&
           sameColor(toolbarBackground_, o.toolbarBackground_) && sameColor(toolbarForeground_, o.toolbarForeground_) &&
           sameColor(toolbarSeparator_, o.toolbarSeparator_) && sameColor(tint_, o.tint_) &&
           sameColor(mutedTint_, o.mutedTint_) && sameColor(primaryTextColor_, o.primaryTextColor_) &&
           sameColor(secondaryTextColor_, o.secondaryTextColor_) &&
           sameColor(mediaPreviewBackground_, o.mediaPreviewBackground_) && sameColor(quotedBorder_, o.quotedBorder_) &&
           sameColor(inactiveTabTintColor_, o.inactiveTabTintColor_) &&
           sameColor(floatingOverlay_, o.floatingOverlay_) && sameColor(tableCellSelection_, o.tableCellSelection_) &&
           sameColor(alertBackground_, o.alertBackground_);
}

ThemePtr ThemeResolver::theme(InterfaceStyle style) const {
    // With useSystemStyle on, selectedStyle has no effect: a Light argument gives the light theme
    // even if Dark is selected. Unspecified also gives the light one.
    const bool dark = useSystemStyle ? style == InterfaceStyle::Dark : selectedStyle == ThemeStyle::Dark;
    return dark ? darkTheme : lightTheme;
}

const ThemeResolver& Theme::resolver() {
    if (!sharedResolver())
        reloadResolver();
    // The reference is to the shared object, which a later reload overwrites in place.
    return *sharedResolver();
}

void Theme::setPaletteSource(PaletteSource source) {
    paletteSource() = std::move(source);
}

bool Theme::drawsChosenPalettes() {
    const PaletteSource& source = paletteSource();
    if (!source)
        return false;
    const auto chosen = source();
    // The same condition as in reloadResolver(); keep the two in step. It asks the source and not
    // the cached resolver.
    return chosen && chosen->first && chosen->second;
}

void Theme::reloadResolver() {
    ThemeResolver resolver;
    resolver.lightTheme = desktopLight();
    resolver.darkTheme = desktopDark();
    if (const PaletteSource& source = paletteSource())
        if (auto chosen = source(); chosen && chosen->first && chosen->second) {
            // Replaced only as a pair, so a chosen palette is never mixed with a desktop one.
            resolver.lightTheme = std::move(chosen->first);
            resolver.darkTheme = std::move(chosen->second);
        }
    // Any stored value other than 1 counts as light.
    resolver.selectedStyle = ThemeSettings::selectedThemeStyle() == 1 ? ThemeStyle::Dark : ThemeStyle::Light;
    resolver.useSystemStyle = ThemeSettings::useSystemTintMode();
    // Stored last, so the previous resolver stays in place until the new one is complete.
    sharedResolver() = std::move(resolver);
}

ThemePtr Theme::current(InterfaceStyle style) {
    return resolver().theme(style);
}

} // namespace nuvra::app
