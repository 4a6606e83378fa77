/*
 * Checks the built-in palettes, the JSON form of a palette and the rules by which the resolver
 * picks one. A table of expected names, styles and colours drives the palette tests and is used
 * again for the accent colour. The coding tests encode a built-in palette, alter single fields and
 * decode the result, expecting either an equal palette or a refusal with an error text. The
 * resolver tests write shared settings and must reload the resolver before they read it, whereas
 * the accent colour is read from the settings at the call.
 */
#include "app/ColorHelpers.h"
#include "app/Theme.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace nuvra::app;

namespace {

// Turns a colour without a hex form into "none", so a comparison fails with a readable text
// instead of reading an empty optional.
QString hex(const QColor& color) {
    return hexString(color).value_or(QStringLiteral("none"));
}

struct PaletteRow {
    // A function and not a palette, so the static table builds no Theme at program start and the
    // test can call it twice to compare the pointers.
    ThemePtr (*palette)();
    const char* name;
    const char* label;
    ThemeStyle style;
    // main, secondary, toolbarBg, toolbarFg, separator, tint, primary, secondary text, media
    // preview, quoted border, inactive tab, floating overlay, cell selection, alert background
    const char* colors[14];
};

const PaletteRow kPalettes[] = {
    {&Theme::defaultLight,
     "defaultLightTheme",
     "Default",
     ThemeStyle::Light,
     {"FFFFFFFF", "FFEFEFF4", "FFF9F9F9", "FF000000", "FF999999", "FF6484CE", "FF3A3A3A", "FF666666", "FFF8F8F8",
      "FFD8D8D8", "FF999999", "FFCCCCCC", "FFDDDDDD", "FFFFFFFF"}},
    {&Theme::alternateLight,
     "alternateLightTheme",
     "Light",
     ThemeStyle::Light,
     {"FFECEFF4", "FFD8DEE9", "FFE5E9F0", "FF2E3440", "FF999999", "FF5D80AE", "FF2E3440", "FF3B4253", "FFE5E9F0",
      "FFD8D8D8", "FF999999", "FFB9BEC8", "FFE5E9F0", "FFECEFF4"}},
    {&Theme::sepia,
     "sepia",
     "Sepia",
     ThemeStyle::Light,
     {"FFFDF6E3", "FFDED8C5", "FFEEE8D5", "FF657B83", "FF999999", "FFCB4B16", "FF586E75", "FF657B83", "FFEEE8D5",
      "FFE4DBBE", "FF93A1A1", "FFB9BEC8", "FFEEE8D5", "FFFDF6E3"}},
    {&Theme::defaultDark,
     "defaultDarkTheme",
     "Darker",
     ThemeStyle::Dark,
     {"FF292929", "FF111111", "FF222222", "FFEEEEEE", "FF1A1A1A", "FF88A4E7", "FFEEEEEE", "FFC5C5C5", "FF363636",
      "FF555555", "FF666666", "FF444444", "FF393939", "FF292929"}},
    {&Theme::alternativeDark,
     "alternativeDarkTheme",
     "Dark",
     ThemeStyle::Dark,
     {"FF3B4253", "FF2E3440", "FF434C5F", "FFEEEEEE", "FF282D37", "FF86C0D1", "FFEEEEEE", "FFC5C5C5", "FF434C5F",
      "FF4C566B", "FFACB1B9", "FF2E3440", "FF434C5F", "FF3B4253"}},
    {&Theme::black,
     "blackTheme",
     "Black",
     ThemeStyle::Dark,
     {"FF000000", "FF0A0A0A", "FF111111", "FFEEEEEE", "FF1A1A1A", "FF98B4D0", "FFEEEEEE", "FFC5C5C5", "FF151515",
      "FF222222", "FF666666", "FF333333", "FF222222", "FF333333"}},
};

TEST(BuiltInPalettes, HaveTheirNamesLabelsStylesAndColours) {
    for (const PaletteRow& row : kPalettes) {
        const ThemePtr theme = row.palette();
        SCOPED_TRACE(row.name);
        EXPECT_EQ(theme->name(), QLatin1String(row.name));
        EXPECT_EQ(theme->label(), QLatin1String(row.label));
        EXPECT_EQ(theme->style(), row.style);
        // Same order as the colours column. The muted tint is not among the 14, as it is derived
        // and checked separately below.
        const QColor actual[14] = {
            theme->mainBackground(),     theme->secondaryBackground(),  theme->toolbarBackground(),
            theme->toolbarForeground(),  theme->toolbarSeparator(),     theme->tint(),
            theme->primaryTextColor(),   theme->secondaryTextColor(),   theme->mediaPreviewBackground(),
            theme->quotedBorder(),       theme->inactiveTabTintColor(), theme->floatingOverlay(),
            theme->tableCellSelection(), theme->alertBackground()};
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(hex(actual[i]), QLatin1String(row.colors[i])) << "colour " << i;
        // The muted tint is the tint with its alpha replaced by B3: FF6484CE loses its first two
        // digits and becomes B36484CE.
        EXPECT_EQ(hex(theme->mutedTint()), QStringLiteral("B3") + hex(theme->tint()).mid(2));
        EXPECT_EQ(theme->statusBarStyle(),
                  row.style == ThemeStyle::Dark ? StatusBarStyle::LightContent : StatusBarStyle::DarkContent);
        // Compares addresses, not values: asking for a palette twice must give the same object.
        EXPECT_EQ(theme.get(), row.palette().get()) << "made once and shared";
    }
}

TEST(BuiltInPalettes, OnlyBlackHasItsOwnAlertBackground) {
    for (const PaletteRow& row : kPalettes) {
        const ThemePtr theme = row.palette();
        // Both sides are truth values, so this demands a differing alert background for black and
        // an equal one for the rest. Black has FF333333 over a main background of FF000000.
        EXPECT_EQ(theme->alertBackground() != theme->mainBackground(), theme->name() == QLatin1String("blackTheme"))
            << row.name;
    }
}

TEST(BuiltInPalettes, DesktopPalettesAreFixedLightAndDark) {
    const ThemePtr light = Theme::desktopLight();
    const ThemePtr dark = Theme::desktopDark();
    EXPECT_EQ(light->name(), QLatin1String("macLightTheme"));
    EXPECT_EQ(light->label(), QLatin1String("Light"));
    EXPECT_EQ(light->style(), ThemeStyle::Light);
    EXPECT_EQ(dark->name(), QLatin1String("macDarkTheme"));
    EXPECT_EQ(dark->label(), QLatin1String("Dark"));
    EXPECT_EQ(dark->style(), ThemeStyle::Dark);
    EXPECT_EQ(hex(dark->tint()), QLatin1String("FF88A4E7"));
    // Rules the two desktop palettes share, stated as relations between their colours so that most
    // shades can change without touching the test.
    for (const ThemePtr& theme : {light, dark}) {
        EXPECT_EQ(hex(theme->floatingOverlay()), QLatin1String("66000000")) << "a translucent black that dims";
        EXPECT_EQ(theme->toolbarBackground(), theme->secondaryBackground());
        EXPECT_EQ(theme->inactiveTabTintColor(), theme->toolbarSeparator());
        EXPECT_EQ(theme->alertBackground(), theme->mainBackground());
        // 179 is hex B3, the same alpha as in the other palettes' muted tints.
        EXPECT_EQ(theme->mutedTint().alpha(), 179);
    }
    // Text must stand out from its background: darker than it in the light palette, lighter in the
    // dark one.
    EXPECT_GT(light->mainBackground().lightness(), light->primaryTextColor().lightness());
    EXPECT_LT(dark->mainBackground().lightness(), dark->primaryTextColor().lightness());
}

TEST(PaletteFromColours, DerivesMutedTintAndAlertBackground) {
    // Only 13 colours are passed, without a muted tint or an alert background, so the constructor
    // has to work out both. Red gives B3FF0000, and the black main background differs from its
    // gray neighbours, so a mix-up would show.
    const Theme theme(QStringLiteral("custom"), QStringLiteral("Custom"), ThemeStyle::Dark,
                      ThemeColors{Qt::black, Qt::gray, Qt::gray, Qt::white, Qt::gray, Qt::red, Qt::white, Qt::gray,
                                  Qt::gray, Qt::gray, Qt::gray, Qt::gray, Qt::gray});
    EXPECT_EQ(hex(theme.mutedTint()), QLatin1String("B3FF0000"));
    EXPECT_EQ(theme.alertBackground(), theme.mainBackground());
}

// The stored form keeps the field order of the palette.
TEST(PaletteCoding, WritesKeysInFieldOrderAsHexText) {
    // The order is checked in the raw text, because a QJsonObject keeps its keys sorted and would
    // lose it.
    const QByteArray json = Theme::black()->encode();
    const char* keys[] = {"name",
                          "label",
                          "style",
                          "mainBackground",
                          "secondaryBackground",
                          "toolbarBackground",
                          "toolbarForeground",
                          "toolbarSeparator",
                          "tint",
                          "mutedTint",
                          "primaryTextColor",
                          "secondaryTextColor",
                          "mediaPreviewBackground",
                          "quotedBorder",
                          "inactiveTabTintColor",
                          "floatingOverlay",
                          "tableCellSelection",
                          "alertBackground"};
    // Starting at -1 lets the first key sit anywhere from 0 on. A missing key also fails, since
    // indexOf then returns -1, which is never greater than last.
    qsizetype last = -1;
    for (const char* key : keys) {
        // The quotes keep "tint" from matching inside "mutedTint", and the colon keeps a value
        // from being taken for a key. It also means that no space may stand between key and colon.
        const qsizetype at = json.indexOf(QByteArray("\"") + key + "\":");
        ASSERT_GT(at, last) << key;
        last = at;
    }
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Name, label and style plus 15 colours, so a field that is written but not listed above is
    // noticed too.
    EXPECT_EQ(object.size(), 18);
    // The default of -1 makes a missing or non-numeric style fail instead of passing for a valid
    // value.
    EXPECT_EQ(object.value(QLatin1String("style")).toInt(-1), 1);
    EXPECT_EQ(object.value(QLatin1String("alertBackground")).toString(), QLatin1String("FF333333"));
    EXPECT_EQ(object.value(QLatin1String("mutedTint")).toString(), QLatin1String("B398B4D0"));
}

// Returns the palette's JSON with one field replaced, or removed when the value is undefined. The
// text comes back indented and with sorted keys, so decoding it also shows that neither layout nor
// key order matters.
QByteArray withField(const QByteArray& json, const char* key, const QJsonValue& value) {
    QJsonObject object = QJsonDocument::fromJson(json).object();
    if (value.isUndefined())
        object.remove(QLatin1String(key));
    else
        object.insert(QLatin1String(key), value);
    return QJsonDocument(object).toJson();
}

TEST(PaletteCoding, KeepsStoredMutedTintAndAlertBackground) {
    // Neither value could be derived: 11223344 is not the tint with alpha B3, and FF010203 is not
    // the white main background. If decoding worked them out again as the constructor does, the
    // stored ones would be lost.
    QByteArray json = withField(Theme::defaultLight()->encode(), "mutedTint", QStringLiteral("11223344"));
    json = withField(json, "alertBackground", QStringLiteral("FF010203"));
    // Quotes inside the label must be escaped on encoding, or the second decode below would fail.
    json = withField(json, "label", QStringLiteral("Mine \"quoted\""));
    const ThemePtr decoded = Theme::decode(json);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(hex(decoded->mutedTint()), QLatin1String("11223344"));
    EXPECT_EQ(hex(decoded->alertBackground()), QLatin1String("FF010203"));
    EXPECT_EQ(decoded->label(), QLatin1String("Mine \"quoted\""));
    const ThemePtr again = Theme::decode(decoded->encode());
    ASSERT_TRUE(again);
    // Compares the palettes by value, as decoding makes a new object each time.
    EXPECT_EQ(*again, *decoded);
    for (const ThemePtr& builtIn :
         {Theme::defaultLight(), Theme::sepia(), Theme::black(), Theme::desktopLight(), Theme::desktopDark()}) {
        const ThemePtr roundTrip = Theme::decode(builtIn->encode());
        ASSERT_TRUE(roundTrip);
        EXPECT_EQ(*roundTrip, *builtIn) << builtIn->name().toStdString();
    }
}

TEST(PaletteCoding, RejectsMalformedPalettesWhole) {
    // Each altered case differs from this valid palette in one field, so a refusal can be put down
    // to that field alone.
    const QByteArray good = Theme::defaultDark()->encode();
    struct Bad {
        const char* why;
        QByteArray json;
    };
    // Several entries catch a looser reading. A style of 0.5 would pass if cut to 0, "#FFFFFFF"
    // has the right length of eight characters, and 4294967295 is FFFFFFFF as a number but not as
    // text.
    const Bad cases[] = {
        {"no alert background", withField(good, "alertBackground", QJsonValue(QJsonValue::Undefined))},
        {"no name", withField(good, "name", QJsonValue(QJsonValue::Undefined))},
        {"name not text", withField(good, "name", 3)},
        {"style 2", withField(good, "style", 2)},
        {"style -1", withField(good, "style", -1)},
        {"style 0.5", withField(good, "style", 0.5)},
        {"style as text", withField(good, "style", QStringLiteral("1"))},
        {"three-digit colour", withField(good, "tint", QStringLiteral("fff"))},
        {"six-digit colour", withField(good, "tint", QStringLiteral("FFFFFF"))},
        {"non-hex colour", withField(good, "tint", QStringLiteral("FFFFFFFG"))},
        {"prefixed colour", withField(good, "tint", QStringLiteral("#FFFFFFF"))},
        {"colour as number", withField(good, "tint", 4294967295.0)},
        {"archived object", withField(good, "tint", QStringLiteral("YnBsaXN0MDDUAQIDBAUGBwpYJHZlcnNpb24="))},
        {"array", "[]"},
        {"truncated", good.left(good.size() / 2)},
        {"empty", ""},
    };
    for (const Bad& bad : cases) {
        // Declared inside the loop, so a message left by one case cannot satisfy the check of the
        // next.
        QString error;
        EXPECT_FALSE(Theme::decode(bad.json, &error)) << bad.why;
        EXPECT_FALSE(error.isEmpty()) << bad.why;
    }
}

class ResolverTest : public testing::Test {
protected:
    // Clears the settings these tests write, before and after each one. It leaves the resolver
    // alone, so a test that reads the resolver reloads it after its own writes.
    void SetUp() override {
        defaults().remove(QStringLiteral("selectedThemeStyle"));
        defaults().remove(QStringLiteral("useSystemTintMode"));
        defaults().remove(QStringLiteral("tintColor"));
    }
    void TearDown() override { SetUp(); }
    static nuvra::platform::UserDefaults& defaults() { return nuvra::platform::UserDefaults::standard(); }
};

TEST_F(ResolverTest, ChoosesPaletteByTheRules) {
    struct Row {
        bool useSystem;
        qlonglong selected;
        InterfaceStyle interface;
        bool dark;
    };
    // While the system is followed only a dark interface gives the dark palette, and the selected
    // style is ignored. Otherwise only 1 gives dark; 0, 2 and -1 all give light, even under a dark
    // interface.
    const Row rows[] = {
        {true, 0, InterfaceStyle::Dark, true},         {true, 0, InterfaceStyle::Light, false},
        {true, 0, InterfaceStyle::Unspecified, false}, {true, 1, InterfaceStyle::Light, false},
        {true, 1, InterfaceStyle::Unspecified, false}, {false, 1, InterfaceStyle::Light, true},
        {false, 1, InterfaceStyle::Unspecified, true}, {false, 0, InterfaceStyle::Dark, false},
        {false, 2, InterfaceStyle::Dark, false},       {false, -1, InterfaceStyle::Dark, false},
    };
    for (const Row& row : rows) {
        defaults().setValue(QStringLiteral("useSystemTintMode"), row.useSystem);
        defaults().setValue(QStringLiteral("selectedThemeStyle"), row.selected);
        // Needed for every row, because the resolver takes its values from the settings when it is
        // reloaded.
        Theme::reloadResolver();
        const ThemeResolver& resolver = Theme::resolver();
        EXPECT_EQ(resolver.useSystemStyle, row.useSystem);
        // The settings change which palette is picked, never the two candidates, which stay the
        // desktop ones in all rows.
        EXPECT_EQ(resolver.lightTheme, Theme::desktopLight());
        EXPECT_EQ(resolver.darkTheme, Theme::desktopDark());
        EXPECT_EQ(Theme::current(row.interface), row.dark ? Theme::desktopDark() : Theme::desktopLight())
            << row.useSystem << " " << row.selected << " " << int(row.interface);
    }
}

TEST_F(ResolverTest, HandedOutResolverKeepsItsValues) {
    defaults().setValue(QStringLiteral("useSystemTintMode"), false);
    defaults().setValue(QStringLiteral("selectedThemeStyle"), qlonglong(1));
    Theme::reloadResolver();
    // A copy, not a reference: it has to keep dark after the second reload has switched the shared
    // resolver to light. A notification payload relies on the same when it carries a resolver.
    const ThemeResolver before = Theme::resolver();
    defaults().setValue(QStringLiteral("selectedThemeStyle"), qlonglong(0));
    Theme::reloadResolver();
    EXPECT_EQ(before.selectedStyle, ThemeStyle::Dark);
    EXPECT_EQ(Theme::resolver().selectedStyle, ThemeStyle::Light);
}

TEST_F(ResolverTest, ResolvedTintFollowsTheAccentSetting) {
    // Six digits are enough here and are read as opaque, giving FFFF0000, while a palette's own
    // colour fields must have eight. No reload follows, so the setting is read when resolvedTint
    // is called.
    defaults().setValue(QStringLiteral("tintColor"), QStringLiteral("FF0000"));
    for (const PaletteRow& row : kPalettes)
        EXPECT_EQ(hex(row.palette()->resolvedTint()), QLatin1String("FFFF0000")) << row.name;
    // A value of the wrong type counts as no accent at all, so the result is the same as after the
    // removal below.
    defaults().setValue(QStringLiteral("tintColor"), 42); // not text: the palette's own tint
    EXPECT_EQ(Theme::sepia()->resolvedTint(), Theme::sepia()->tint());
    defaults().remove(QStringLiteral("tintColor"));
    for (const PaletteRow& row : kPalettes)
        EXPECT_EQ(row.palette()->resolvedTint(), row.palette()->tint()) << row.name;
}

// Returns an optional, so a stored number outside the two styles comes back empty and the caller
// decides what to use instead.
TEST(ThemeStyleValues, OnlyZeroAndOneAreStyles) {
    EXPECT_EQ(themeStyleFromValue(0), ThemeStyle::Light);
    EXPECT_EQ(themeStyleFromValue(1), ThemeStyle::Dark);
    EXPECT_FALSE(themeStyleFromValue(2));
    EXPECT_FALSE(themeStyleFromValue(-1));
}

} // namespace
