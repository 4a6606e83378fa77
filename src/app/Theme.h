#pragma once

#include <QByteArray>
#include <QColor>
#include <QMetaType>
#include <QPalette>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace nuvra::app {

// The palette every view is coloured from: fifteen named colours plus a name, a display label and
// a light or dark style. Palettes are immutable and shared (ThemePtr), so they may be read from
// any thread.

enum class ThemeStyle { Light = 0, Dark = 1 };
std::optional<ThemeStyle> themeStyleFromValue(qint64 value);

// The interface style of a window or the system: 0 unspecified, 1 light, 2 dark.
enum class InterfaceStyle { Unspecified = 0, Light = 1, Dark = 2 };
std::optional<InterfaceStyle> interfaceStyleFromValue(qint64 value);

enum class StatusBarStyle { DarkContent, LightContent };

class Theme;
using ThemePtr = std::shared_ptr<const Theme>;
struct ThemeResolver;

// The thirteen given colours of a palette as hexadecimal texts (see colorFromHex), in the order of
// the palette's fields; the muted tint is derived and the alert background defaults to the main
// background.
struct ThemeHexColors {
    QString mainBackground, secondaryBackground, toolbarBackground, toolbarForeground, toolbarSeparator;
    QString tint, primaryTextColor, secondaryTextColor, mediaPreviewBackground, quotedBorder;
    QString inactiveTabTintColor, floatingOverlay, tableCellSelection;
    std::optional<QString> alertBackground;
};

struct ThemeColors {
    QColor mainBackground, secondaryBackground, toolbarBackground, toolbarForeground, toolbarSeparator;
    QColor tint, primaryTextColor, secondaryTextColor, mediaPreviewBackground, quotedBorder;
    QColor inactiveTabTintColor, floatingOverlay, tableCellSelection;
};

class Theme {
public:
    Theme(QString name, QString label, ThemeStyle style, const ThemeHexColors& colors);
    // From colours: the alert background is always the main background.
    Theme(QString name, QString label, ThemeStyle style, const ThemeColors& colors);

    const QString& name() const { return name_; }
    const QString& label() const { return label_; }
    ThemeStyle style() const { return style_; }
    const QColor& mainBackground() const { return mainBackground_; }
    const QColor& secondaryBackground() const { return secondaryBackground_; }
    const QColor& toolbarBackground() const { return toolbarBackground_; }
    const QColor& toolbarForeground() const { return toolbarForeground_; }
    const QColor& toolbarSeparator() const { return toolbarSeparator_; }
    const QColor& tint() const { return tint_; }
    const QColor& mutedTint() const { return mutedTint_; }
    const QColor& primaryTextColor() const { return primaryTextColor_; }
    const QColor& secondaryTextColor() const { return secondaryTextColor_; }
    const QColor& mediaPreviewBackground() const { return mediaPreviewBackground_; }
    const QColor& quotedBorder() const { return quotedBorder_; }
    const QColor& inactiveTabTintColor() const { return inactiveTabTintColor_; }
    const QColor& floatingOverlay() const { return floatingOverlay_; }
    const QColor& tableCellSelection() const { return tableCellSelection_; }
    const QColor& alertBackground() const { return alertBackground_; }

    StatusBarStyle statusBarStyle() const;

    // Qt palettes of these colours, each over `base` (a widget's own palette): the roles named are
    // set, the others keep their values.
    // A screen, list or table on `background` (the main or the secondary background): texts in the
    // primary colour, placeholders in the secondary, selection and links in the tint, lines in the
    // quoted border, buttons on the toolbar background, alternate rows on the secondary background.
    QPalette listPalette(const QColor& background, const QColor& tint, const QPalette& base) const;
    // A text field: the field on the secondary background, its text in the primary colour, its
    // placeholder in the secondary, the selection in the tint.
    QPalette textFieldPalette(const QColor& tint, const QPalette& base) const;
    // A menu (built afresh): entries in the primary text colour on the main background, disabled
    // ones in the secondary, the highlighted entry white on the tint, separators in the quoted border.
    QPalette menuPalette(const QColor& tint) const;
    // A dialog or alert window (built afresh): the alert background behind texts in the primary
    // colour, fields and buttons on the secondary background, the selection and default button in
    // the tint with text that reads on it, disabled texts and placeholders in the secondary colour,
    // frames in the quoted border.
    QPalette dialogPalette(const QColor& tint) const;
    // The same, set on a widget; a list fills its background.
    void applyListPalette(QWidget* widget, const QColor& background, const QColor& tint) const;
    void applyTextFieldPalette(QWidget* widget, const QColor& tint) const;
    void applyMenuPalette(QWidget* widget, const QColor& tint) const;
    void applyDialogPalette(QWidget* widget, const QColor& tint) const;

    // The user's accent colour from the "tintColor" setting when it holds text, else the palette's
    // tint. Safe on any thread.
    QColor resolvedTint() const;

    // Stored form: one JSON object with the keys "name", "label", "style" and the fifteen colours
    // in field order; each colour is its AARRGGBB text. Decoding is strict: every key must be
    // present with the right kind, "style" must be 0 or 1 and every colour exactly eight hex
    // digits; the stored muted tint and alert background are kept as they are.
    QByteArray encode() const;
    static ThemePtr decode(const QByteArray& data, QString* error = nullptr);

    bool operator==(const Theme& other) const;

    // Built-in palettes, each made once on first use.
    static ThemePtr defaultLight();
    static ThemePtr alternateLight();
    static ThemePtr sepia();
    static ThemePtr defaultDark();
    static ThemePtr alternativeDark();
    static ThemePtr black();
    static ThemePtr desktopLight(); // the two palettes the resolver uses unless a source is set
    static ThemePtr desktopDark();

    // The light and dark palettes for the resolver, or none for the desktop's two. The launch sets
    // it (the touch layouts draw with the palettes the user chose); an empty source is the desktop's.
    using PaletteSource = std::function<std::optional<std::pair<ThemePtr, ThemePtr>>()>;
    static void setPaletteSource(PaletteSource source);
    // Whether the windows draw with the palettes the user chose (else with the desktop's two).
    static bool drawsChosenPalettes();

    // The process-wide resolver (main thread only). resolver() reloads it first when it is empty.
    static const ThemeResolver& resolver();
    static void reloadResolver();
    static ThemePtr current(InterfaceStyle style);

    // Announcing changes (main thread); see ThemeNotifications.h for the names and payloads.
    static void apply(std::optional<InterfaceStyle> userInterfaceStyle = std::nullopt);
    // The same announcement without the windows' fade: for a window coming to the foreground, which
    // re-announces the theme it already shows (the fade's still of a window shown a moment ago left
    // the sidebar of a new main window unpainted).
    static void reapply(InterfaceStyle userInterfaceStyle);
    static void postThemeChanged(const QVariantMap& userInfo);
    static void postWindowAppearanceChange();
    static void setStyle(bool useSystem, ThemeStyle style);
    static void selectStyle(ThemeStyle style); // stores 1 for dark, else 0
    static void selectStyle(int rawStyle);     // stores the value unchanged
    static void toggleStyle();

private:
    struct Stored {};
    Theme(Stored, QString name, QString label, ThemeStyle style, const ThemeColors& colors, QColor mutedTint,
          QColor alertBackground);

    QString name_;
    QString label_;
    ThemeStyle style_;
    QColor mainBackground_, secondaryBackground_, toolbarBackground_, toolbarForeground_, toolbarSeparator_;
    QColor tint_, mutedTint_, primaryTextColor_, secondaryTextColor_, mediaPreviewBackground_, quotedBorder_;
    QColor inactiveTabTintColor_, floatingOverlay_, tableCellSelection_, alertBackground_;
};

// The light and dark palettes in force, the style the user selected and whether the system
// appearance is followed.
struct ThemeResolver {
    ThemePtr lightTheme;
    ThemePtr darkTheme;
    ThemeStyle selectedStyle = ThemeStyle::Light;
    bool useSystemStyle = true;

    // Following the system: dark for a dark interface style, else light (unspecified is light).
    // Not following: the selected style decides and the interface style is ignored.
    ThemePtr theme(InterfaceStyle style) const;
};

} // namespace nuvra::app

Q_DECLARE_METATYPE(nuvra::app::ThemeResolver)
