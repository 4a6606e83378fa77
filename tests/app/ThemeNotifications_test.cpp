/*
 * Checks how a change of theme or text size travels from the stored settings through the
 * notification center to the widgets that registered for it. The tests write settings, then call
 * Theme or ThemeNotifications or post by hand, and compare what recorders and small real widgets
 * received. Settings and notification center are shared by the whole process, so the fixture puts
 * the settings back around each test. A widget's first delivery waits until its construction is
 * done, while later changes reach it during the call that posts them, which is why many tests read
 * the result without running the event loop.
 */
#include "app/ColorHelpers.h"
#include "app/SystemAppearance.h"
#include "app/ThemeNotifications.h"
#include "app/ThemeTransition.h"
#include "app/ResponderTheme.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace nuvra::app;

namespace {

nuvra::platform::UserDefaults& defaults() {
    return nuvra::platform::UserDefaults::standard();
}
nuvra::platform::NotificationCenter& center() {
    return nuvra::platform::NotificationCenter::defaultCenter();
}

// What one onThemeChange call received. The palette is kept by name, so a test can compare it
// without holding on to the Theme reference the callback was given.
struct Delivery {
    QString paletteName;
    QColor tint;
    QColor mutedTint;
};

// A real widget that paints its palette's main background and records every delivery.
class ThemedPanel : public QWidget, public ResponderTheme {
public:
    // Registers for both kinds of change from the constructor, so each test also covers
    // registering while the object is still being built. The fixed size leaves room for the pixel
    // at (5, 5) that the redraw test samples.
    explicit ThemedPanel(QWidget* parent = nullptr) : QWidget(parent) {
        resize(40, 30);
        registerForThemeChanges();
        registerForTextSizeChanges();
    }
    // Stores the background before asking for a repaint, because paintEvent fills with the stored
    // colour and does not look up the theme itself.
    void onThemeChange(const Theme& theme, const QColor& tint, const QColor& mutedTint) override {
        deliveries.push_back({theme.name(), tint, mutedTint});
        background = theme.mainBackground();
        update();
    }
    void onTextSizeChange(double size) override { sizes.push_back(size); }

    std::vector<Delivery> deliveries;
    std::vector<double> sizes;
    QColor background;
    // Counts paint events, including those caused by grab(), so a test must take its starting
    // count after its last grab.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), background);
    }
};

class ThemeNotificationsTest : public testing::Test {
protected:
    // Starts from a known state: no chosen style, accent colours or text size, and the system's
    // style followed. The resolver is reloaded last so that it is built from these values and not
    // from those of the previous test.
    void SetUp() override {
        for (const char* key : {"selectedThemeStyle", "tintColor", "mutedTintColor", "textSize"})
            defaults().remove(QLatin1String(key));
        defaults().setValue(QStringLiteral("useSystemTintMode"), true);
        Theme::reloadResolver();
    }
    // The same reset runs afterwards, because the settings outlive the fixture and would otherwise
    // reach the next test in this process.
    void TearDown() override { SetUp(); }

    // Records every post of a name.
    struct Recorder {
        // The observer captures this, so a Recorder must stay where it was built and must not be
        // copied or moved.
        explicit Recorder(const QString& name)
            : token(
                  center().addObserver(name, [this](const nuvra::platform::Notification& n) { posts.push_back(n); })) {}
        // Declared before the token, so the list exists before the observer is added and is
        // destroyed after the token.
        std::vector<nuvra::platform::Notification> posts;
        nuvra::platform::NotificationToken token;
    };
};

TEST_F(ThemeNotificationsTest, RegisteringDeliversOnceWhenConstructionIsDone) {
    // A stored size that differs from an unset one, so the first size delivery can be traced to
    // the setting: 6 stored, 6.0 received.
    defaults().setValue(QStringLiteral("textSize"), qlonglong(6));
    ThemedPanel panel;
    EXPECT_TRUE(panel.deliveries.empty()) << "nothing inside the constructor";
    EXPECT_TRUE(panel.hasPendingAppearance());
    // One turn of the event loop carries out the waiting first delivery, for the theme and the
    // text size alike.
    QCoreApplication::processEvents();
    ASSERT_EQ(panel.deliveries.size(), 1u);
    EXPECT_EQ(panel.deliveries[0].paletteName, Theme::current(interfaceStyleOf(&panel))->name());
    EXPECT_EQ(panel.deliveries[0].tint, Theme::current(interfaceStyleOf(&panel))->tint());
    ASSERT_EQ(panel.sizes.size(), 1u);
    EXPECT_EQ(panel.sizes[0], 6.0);
    // A second turn must add nothing: the pending delivery is used up by the first.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.deliveries.size(), 1u);
    EXPECT_FALSE(panel.hasPendingAppearance());
}

TEST_F(ThemeNotificationsTest, ApplyPostsThemeChangedThenWindowAppearance) {
    Recorder theme(QStringLiteral("theme_changed"));
    Recorder appearance(QStringLiteral("it.orbeck.ios.nuvra.theme_changed"));
    // Both observers append to one list, since two separate recorders could show how many posts
    // came but not how they interleave.
    std::vector<QString> order;
    auto a = center().addObserver(QStringLiteral("theme_changed"), [&](const auto&) { order.push_back("theme"); });
    auto b = center().addObserver(QStringLiteral("it.orbeck.ios.nuvra.theme_changed"),
                                  [&](const auto&) { order.push_back("window"); });

    // Called once with a style and once without, to compare the payloads: the first carries the
    // resolver and the style as the integer 2, the second the resolver alone.
    Theme::apply(InterfaceStyle::Dark);
    Theme::apply();

    ASSERT_EQ(theme.posts.size(), 2u);
    EXPECT_EQ(theme.posts[0].object, ThemeNotifications::themeSender());
    const QVariantMap& withStyle = theme.posts[0].userInfo;
    EXPECT_EQ(withStyle.size(), 2);
    ASSERT_TRUE(withStyle.value(QStringLiteral("theme")).canConvert<ThemeResolver>());
    EXPECT_EQ(withStyle.value(QStringLiteral("theme")).value<ThemeResolver>().darkTheme, Theme::desktopDark());
    EXPECT_EQ(withStyle.value(QStringLiteral("userInterfaceStyle")).toInt(), 2);
    EXPECT_EQ(theme.posts[1].userInfo.keys(), QStringList{QStringLiteral("theme")}); // no style, no tint
    ASSERT_EQ(appearance.posts.size(), 2u);
    EXPECT_EQ(appearance.posts[0].object, nullptr);
    EXPECT_EQ(order, (std::vector<QString>{"theme", "window", "theme", "window"}));
}

// While the system is followed the letter is "s" whatever style is selected. Otherwise 1 gives "d"
// and other values tried give "l", including 2, which is not a style.
TEST_F(ThemeNotificationsTest, WindowAppearanceLetterFollowsTheSettings) {
    struct Row {
        bool useSystem;
        qlonglong selected;
        const char* letter;
    };
    const Row rows[] = {{true, 1, "s"}, {true, 0, "s"}, {false, 1, "d"}, {false, 0, "l"}, {false, 2, "l"}};
    for (const Row& row : rows) {
        defaults().setValue(QStringLiteral("useSystemTintMode"), row.useSystem);
        defaults().setValue(QStringLiteral("selectedThemeStyle"), row.selected);
        Theme::reloadResolver();
        // Made anew for each row and only after the reload, so it holds exactly the one post of
        // the call below.
        Recorder appearance(QStringLiteral("it.orbeck.ios.nuvra.theme_changed"));
        Theme::postWindowAppearanceChange();
        ASSERT_EQ(appearance.posts.size(), 1u);
        EXPECT_EQ(appearance.posts[0].userInfo, (QVariantMap{{QStringLiteral("style"), QLatin1String(row.letter)}}));
    }
}

// Each operation must store its values, rebuild the resolver and post theme_changed once. That
// gives 2 posts for the two setters and 4 for the toggles, 6 in all.
TEST_F(ThemeNotificationsTest, StyleOperationsStoreReloadAndAnnounce) {
    Recorder theme(QStringLiteral("theme_changed"));
    Theme::setStyle(false, ThemeStyle::Dark);
    EXPECT_EQ(defaults().boolValue(QStringLiteral("useSystemTintMode")), false);
    EXPECT_EQ(defaults().integerValue(QStringLiteral("selectedThemeStyle")), 1);
    EXPECT_EQ(Theme::resolver().selectedStyle, ThemeStyle::Dark);
    Theme::selectStyle(ThemeStyle::Light);
    EXPECT_EQ(defaults().integerValue(QStringLiteral("selectedThemeStyle")), 0);
    EXPECT_EQ(theme.posts.size(), 2u);

    struct Toggle {
        std::optional<qlonglong> before;
        qlonglong after;
    };
    // A missing value toggles to 1, 1 to 0, and the invalid 2 counts as light and so goes to 1.
    // The last row shows that the stored value decides: the toggle before it left dark selected,
    // yet after 0 is written directly the result is 1, not 0.
    for (const Toggle& t : {Toggle{std::nullopt, 1}, Toggle{1, 0}, Toggle{2, 1}, Toggle{0, 1}}) {
        if (t.before)
            defaults().setValue(QStringLiteral("selectedThemeStyle"), *t.before);
        else
            defaults().remove(QStringLiteral("selectedThemeStyle"));
        Theme::toggleStyle();
        EXPECT_EQ(defaults().integerValue(QStringLiteral("selectedThemeStyle")), t.after);
    }
    EXPECT_EQ(theme.posts.size(), 6u);
}

TEST_F(ThemeNotificationsTest, PayloadStyleCountsOnlyWhileFollowingTheSystem) {
    ThemedPanel panel;
    // Gives the panel a style of its own that is the opposite of the first payload, so the palette
    // name tells which of the two was used.
    setInterfaceStyleOverride(&panel, InterfaceStyle::Dark);
    Theme::apply(InterfaceStyle::Light);
    EXPECT_EQ(panel.deliveries.back().paletteName, QLatin1String("macLightTheme"));
    Theme::apply();
    EXPECT_EQ(panel.deliveries.back().paletteName, QLatin1String("macDarkTheme")); // its own style

    // Posted by hand with the style in other integer forms.
    center().post(QStringLiteral("theme_changed"), nullptr,
                  {{QStringLiteral("theme"), QVariant::fromValue(Theme::resolver())},
                   {QStringLiteral("userInterfaceStyle"), qlonglong(1)}});
    EXPECT_EQ(panel.deliveries.back().paletteName, QLatin1String("macLightTheme"));
    center().post(QStringLiteral("theme_changed"), nullptr,
                  {{QStringLiteral("theme"), QVariant::fromValue(Theme::resolver())},
                   {QStringLiteral("userInterfaceStyle"), QStringLiteral("light")}});
    EXPECT_EQ(panel.deliveries.back().paletteName, QLatin1String("macDarkTheme")) << "not a style: its own";

    // With the system no longer followed, the selected style wins over both others: here the
    // payload and the panel both say dark, and the light palette still arrives.
    Theme::setStyle(false, ThemeStyle::Light);
    Theme::apply(InterfaceStyle::Dark);
    EXPECT_EQ(panel.deliveries.back().paletteName, QLatin1String("macLightTheme"));
    Theme::setStyle(false, ThemeStyle::Dark);
    Theme::apply(InterfaceStyle::Light);
    EXPECT_EQ(panel.deliveries.back().paletteName, QLatin1String("macDarkTheme"));
}

TEST_F(ThemeNotificationsTest, ReceiversReadTheAccentColoursThemselves) {
    ThemedPanel panel;
    ThemedPanel second; // every receiver of one change gets the accent colours read for it
    // Written straight to the settings, with no resolver reload. The theme payload carries no
    // tint, so these colours can reach the panels only by being read when the change is delivered.
    defaults().setValue(QStringLiteral("tintColor"), QStringLiteral("FFFF0000"));
    defaults().setValue(QStringLiteral("mutedTintColor"), QStringLiteral("B3FF0000"));
    Theme::apply();
    EXPECT_EQ(hexString(panel.deliveries.back().tint), QLatin1String("FFFF0000"));
    EXPECT_EQ(hexString(panel.deliveries.back().mutedTint), QLatin1String("B3FF0000"));
    EXPECT_EQ(hexString(second.deliveries.back().tint), QLatin1String("FFFF0000"));
    EXPECT_EQ(hexString(second.deliveries.back().mutedTint), QLatin1String("B3FF0000"));
    defaults().setValue(QStringLiteral("tintColor"), QStringLiteral("bogus")); // still a colour: opaque black
    defaults().remove(QStringLiteral("mutedTintColor"));
    Theme::apply();
    EXPECT_EQ(hexString(panel.deliveries.back().tint), QLatin1String("FF000000"));
    EXPECT_EQ(hexString(second.deliveries.back().tint), QLatin1String("FF000000"));
    // With no muted accent stored, the muted tint comes from the palette in use for this panel,
    // even though the plain tint still comes from the setting.
    const ThemePtr palette = Theme::current(interfaceStyleOf(&panel));
    EXPECT_EQ(panel.deliveries.back().mutedTint, palette->mutedTint());
}

TEST_F(ThemeNotificationsTest, UnusablePayloadsAreIgnored) {
    ThemedPanel panel;
    // Nothing has been delivered yet, as no event has been processed since construction. The test
    // runs no event loop before comparing, so the waiting first delivery cannot change these
    // counts.
    const size_t themes = panel.deliveries.size();
    const size_t sizes = panel.sizes.size();
    // Covers a missing payload, a theme entry that is not a resolver, a size given as text and a
    // size under the wrong key. Each must be dropped without calling the widget.
    center().post(QStringLiteral("theme_changed"));
    center().post(QStringLiteral("theme_changed"), nullptr, {{QStringLiteral("theme"), QStringLiteral("dark")}});
    center().post(QStringLiteral("TestSizeChange"));
    center().post(QStringLiteral("TestSizeChange"), nullptr, {{QStringLiteral("size"), QStringLiteral("12")}});
    center().post(QStringLiteral("TestSizeChange"), nullptr, {{QStringLiteral("points"), 12.0}});
    EXPECT_EQ(panel.deliveries.size(), themes);
    EXPECT_EQ(panel.sizes.size(), sizes);

    // A well-formed post still gets through, which shows that the panel was listening and the
    // earlier posts were refused for their content.
    center().post(QStringLiteral("TestSizeChange"), nullptr, {{QStringLiteral("size"), 3.0}});
    EXPECT_EQ(panel.sizes.back(), 3.0);
}

TEST_F(ThemeNotificationsTest, TextSizeSettingStoresThenAnnounces) {
    std::optional<qlonglong> storedWhenPosted;
    Recorder sizes(QStringLiteral("TestSizeChange"));
    // Reads the setting from inside the notification, the only moment that tells storing before
    // posting from storing after it.
    auto peek = center().addObserver(QStringLiteral("TestSizeChange"), [&](const auto&) {
        storedWhenPosted = defaults().integerValue(QStringLiteral("textSize"));
    });
    ThemeNotifications::setTextSize(7);
    ASSERT_EQ(sizes.posts.size(), 1u);
    EXPECT_EQ(sizes.posts[0].object, nullptr);
    const QVariant size = sizes.posts[0].userInfo.value(QStringLiteral("size"));
    EXPECT_EQ(size.metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(size.toDouble(), 7.0);
    EXPECT_EQ(storedWhenPosted, 7);
}

TEST_F(ThemeNotificationsTest, RegisteredWidgetRedrawsOnTheNotification) {
    ThemedPanel panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Fixes the light palette first, so the picture before the change does not depend on the
    // system's style.
    Theme::setStyle(false, ThemeStyle::Light);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.paints > 0; }, 5000));
    EXPECT_EQ(panel.grab().toImage().pixelColor(5, 5), Theme::desktopLight()->mainBackground());
    // Taken after the grab above, which paints as well. Counted earlier, that paint could satisfy
    // the wait below without any redraw for the new theme.
    const int paintsBefore = panel.paints;

    Theme::setStyle(false, ThemeStyle::Dark);

    // The window shows the new colours once the change's fade from its old picture has ended.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel.paints > paintsBefore && ThemeTransition::fadingWindowCount() == 0; }, 5000));
    EXPECT_EQ(panel.grab().toImage().pixelColor(5, 5), Theme::desktopDark()->mainBackground());
}

// The base registers in its constructor and so does the subclass: one observation, one delivery
// each time, and it reaches the override.
class TintedPanel : public ThemedPanel {
public:
    TintedPanel() { registerForThemeChanges(); }
    void onThemeChange(const Theme& theme, const QColor& tint, const QColor& mutedTint) override {
        ++subclassCalls;
        ThemedPanel::onThemeChange(theme, tint, mutedTint);
    }
    int subclassCalls = 0;
};

TEST_F(ThemeNotificationsTest, SubclassOverridesAreReachedOncePerChange) {
    // Compared as a difference, because other observers may already exist in the shared center.
    const int observersBefore = center().observerCount();
    {
        // The inner scope destroys the panel before the last count, so its two observations must
        // end with it.
        TintedPanel panel;
        QCoreApplication::processEvents();
        // Had the base constructor delivered at once, the call would have gone to ThemedPanel's
        // version, as the subclass part did not exist yet. The count of 1 shows that it came later
        // and reached the override.
        EXPECT_EQ(panel.subclassCalls, 1);
        EXPECT_EQ(panel.deliveries.size(), 1u);
        EXPECT_EQ(center().observerCount(), observersBefore + 2); // theme and text size
        Theme::apply();
        EXPECT_EQ(panel.subclassCalls, 2);
    }
    EXPECT_EQ(center().observerCount(), observersBefore);
    Theme::apply(); // nothing left to reach
}

// Registers before anything else, then builds the members its theme callbacks use.
class EarlyRegisteringPanel : public QWidget, public ResponderTheme {
public:
    EarlyRegisteringPanel() {
        registerForThemeChanges();
        registerForTextSizeChanges();
        caption = new QLabel(QStringLiteral("caption"), this);
        baseSize = 13;
    }
    void onThemeChange(const Theme& theme, const QColor&, const QColor&) override {
        ++themeCalls;
        // Once false it stays false, so a single early call is still visible after later,
        // well-timed ones.
        membersReady = membersReady && caption != nullptr;
        if (caption) {
            QPalette palette = caption->palette();
            palette.setColor(QPalette::WindowText, theme.primaryTextColor());
            caption->setPalette(palette);
        }
    }
    void onTextSizeChange(double size) override {
        ++sizeCalls;
        membersReady = membersReady && caption != nullptr;
        // Shows when the callback ran: with a stored size of 4 it gives 13 + 4 = 17 after
        // construction, but 0 + 4 = 4 if called from inside the constructor.
        pointSize = baseSize + size;
    }

    QLabel* caption = nullptr;
    double baseSize = 0;
    double pointSize = 0;
    int themeCalls = 0;
    int sizeCalls = 0;
    bool membersReady = true;
};

TEST_F(ThemeNotificationsTest, ASubclassThatRegistersFirstGetsTheThemeOnceWithItsMembersReady) {
    defaults().setValue(QStringLiteral("textSize"), qlonglong(4));
    // Three events that may complete a waiting registration, each tried on a new panel. The
    // lambdas capture nothing, so they convert to plain function pointers.
    const struct {
        const char* name;
        void (*complete)(QWidget&);
    } ways[] = {
        {"next turn of the event loop", [](QWidget&) { QCoreApplication::processEvents(); }},
        {"first show", [](QWidget& panel) { panel.show(); }},
        {"polished by its owner", [](QWidget& panel) { panel.ensurePolished(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        EarlyRegisteringPanel panel;
        EXPECT_EQ(panel.themeCalls, 0);
        way.complete(panel);
        EXPECT_EQ(panel.themeCalls, 1);
        EXPECT_EQ(panel.sizeCalls, 1);
        EXPECT_TRUE(panel.membersReady);
        EXPECT_EQ(panel.pointSize, 17.0) << "the member set after registering is in place";
        EXPECT_EQ(panel.caption->palette().color(QPalette::WindowText),
                  Theme::current(interfaceStyleOf(&panel))->primaryTextColor());
        // Goes through the other ways as well after the first has done its work; none of them may
        // apply the theme a second time.
        QCoreApplication::processEvents();
        panel.show();
        EXPECT_EQ(panel.themeCalls, 1) << "applied once";
        Theme::apply();
        EXPECT_EQ(panel.themeCalls, 2);
    }
}

} // namespace
