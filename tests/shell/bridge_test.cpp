// The desktop bridge as the application uses it: with the plug-in loaded its operations reach the
// desktop window; without it every call does nothing and the windows behave as usual.
#include "ShellFixture.h"

#include "app/DesktopBridge.h"
#include "app/Theme.h"
#include "app/ThemeNotifications.h"
#include "platform/NotificationCenter.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QWindow>

using namespace nuvra::app;

namespace {

// A window's close question goes to windowShouldClose().
class CloseGuard : public QObject {
    Q_OBJECT
public:
    // Starts at false, so a freshly made guard refuses the close.
    bool allow = false;
    // Counts the questions, so a test can tell a refused close from one that was let through
    // without asking.
    int asked = 0;
    // Q_INVOKABLE enters the method in the meta-object, so it can be called by name on a plain
    // QObject, without knowledge of this class.
    Q_INVOKABLE bool windowShouldClose() {
        ++asked;
        return allow;
    }
};

// What a user's click on the close button sends: a close event to the desktop window.
bool userCloses(QWidget* window) {
    // A Qt event starts out accepted, so the result is false only when a handler on the way
    // ignored it. The widget must have been shown before, because windowHandle() is null until a
    // native window exists.
    QCloseEvent event;
    QCoreApplication::sendEvent(window->windowHandle(), &event);
    return event.isAccepted();
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        window.show();
        // A fatal failure in SetUp() skips the test body, so no test runs on a window that has no
        // desktop counterpart.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The bridge is reached through static calls and its loaded state outlives the fixture;
    // unloading here keeps the plug-in from leaking into the next test. The window member is still
    // alive at this point.
    void TearDown() override { DesktopBridge::unload(); }
    QMainWindow window;
};

TEST_F(BridgeTest, WithThePluginADelegateRefusesAUsersCloseButNotTheBridgesOwn) {
    ASSERT_TRUE(DesktopBridge::load(shelltest::pluginPath())) << shelltest::pluginPath().toStdString();
    CloseGuard guard;
    DesktopBridge::setWindowDelegate(&window, &guard);
    EXPECT_FALSE(userCloses(&window));
    EXPECT_EQ(guard.asked, 1);
    EXPECT_TRUE(window.isVisible());
    // The refused close has left the window visible, so its disappearance now can only come from
    // the bridge's own close.
    DesktopBridge::close(&window);
    EXPECT_FALSE(window.isVisible()) << "the bridge's close does not ask";
}

TEST_F(BridgeTest, RemovingTheDelegateLetsTheWindowCloseFreely) {
    ASSERT_TRUE(DesktopBridge::load(shelltest::pluginPath()));
    CloseGuard guard;
    CloseGuard stranger;
    DesktopBridge::setWindowDelegate(&window, &guard);
    DesktopBridge::removeWindowDelegate(&stranger); // never registered: nothing changes
    EXPECT_FALSE(userCloses(&window));
    DesktopBridge::removeWindowDelegate(&guard);
    EXPECT_TRUE(userCloses(&window));
    // The count covers both closes: the refused one asked, and the one after the removal did not.
    EXPECT_EQ(guard.asked, 1);
}

TEST_F(BridgeTest, ADelegateThatIsGoneLetsTheWindowClose) {
    ASSERT_TRUE(DesktopBridge::load(shelltest::pluginPath()));
    // Made on the heap so that it can die while the window and its registration are still there.
    auto* guard = new CloseGuard();
    DesktopBridge::setWindowDelegate(&window, guard);
    delete guard;
    EXPECT_TRUE(userCloses(&window));
}

TEST_F(BridgeTest, BackgroundViewsStackBehindTheContentAndFollowTheAppearance) {
    ASSERT_TRUE(DesktopBridge::load(shelltest::pluginPath()));
    auto* content = new QWidget();
    window.setCentralWidget(content);
    // Queries the window afresh on each call, as the set of views grows during the test.
    const auto effectViews = [&] {
        return window.findChildren<QWidget*>(QStringLiteral("SidebarEffectView"), Qt::FindDirectChildrenOnly);
    };
    DesktopBridge::setWindowBackground(&window);
    ASSERT_EQ(effectViews().size(), 1);
    QWidget* older = effectViews().first();
    DesktopBridge::setWindowBackground(&window);
    QList<QWidget*> effects = effectViews();
    ASSERT_EQ(effects.size(), 2);
    // The order in which findChildren() lists siblings follows the stacking, which the second call
    // has just changed, so the newer view is told apart by pointer and not by position.
    QWidget* newer = effects.first() == older ? effects.last() : effects.first();
    const QObjectList children = window.children(); // bottom of the stack first
    EXPECT_LT(children.indexOf(newer), children.indexOf(older)) << "the newer one lies behind";
    EXPECT_LT(children.indexOf(older), children.indexOf(content));
    // Fixes the order again, so that index 0 below is the older view whatever the search returned.
    effects = {older, newer};
    EXPECT_EQ(effects[0]->geometry(), window.rect());

    auto& center = nuvra::platform::NotificationCenter::defaultCenter();
    const QString name(ThemeNotifications::kWindowAppearanceChanged);
    center.post(name, nullptr, {{QStringLiteral("style"), QStringLiteral("d")}});
    QCoreApplication::processEvents();
    EXPECT_EQ(effects[0]->property("appearance").toString(), QStringLiteral("dark"));
    center.post(name, nullptr, {{QStringLiteral("style"), QStringLiteral("s")}});
    QCoreApplication::processEvents();
    // An unset property also reads as an empty string, so clearing it and setting it to empty both
    // satisfy this.
    EXPECT_EQ(effects[0]->property("appearance").toString(), QString()) << "\"s\" follows the window again";
}

TEST_F(BridgeTest, HidingTheTitleBarButtonsAndTheAppearanceReachTheDesktopWindow) {
    ASSERT_TRUE(DesktopBridge::load(shelltest::pluginPath()));
    DesktopBridge::hideSemaphoreButtons(&window);
    const Qt::WindowFlags flags = window.windowHandle()->flags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    DesktopBridge::setWindowAppearance(&window, false);
    EXPECT_EQ(window.windowHandle()->property("appearance").toString(), QStringLiteral("dark"));
}

TEST_F(BridgeTest, WithoutThePluginEveryCallDoesNothing) {
    DesktopBridge::unload();
    EXPECT_FALSE(DesktopBridge::load(QStringLiteral("/nonexistent/libDuskport.so")));
    EXPECT_FALSE(DesktopBridge::isLoaded());
    CloseGuard guard;
    DesktopBridge::setWindowDelegate(&window, &guard);
    DesktopBridge::setWindowBackground(&window);
    DesktopBridge::hideSemaphoreButtons(&window);
    DesktopBridge::setWindowAppearance(&window, false);
    DesktopBridge::openCharacterPalette(&window);
    EXPECT_TRUE(window.findChildren<QWidget*>(QStringLiteral("SidebarEffectView")).isEmpty());
    EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowCloseButtonHint);
    DesktopBridge::close(&window);
    EXPECT_TRUE(window.isVisible()) << "no bridge, no close";
    // The delegate handed over while no plug-in was loaded was not kept: the close goes through
    // and the guard is never asked. This comes last because it really closes the window.
    EXPECT_TRUE(userCloses(&window));
    EXPECT_EQ(guard.asked, 0);
}

TEST_F(BridgeTest, AWindowNotYetShownHasNoDesktopWindow) {
    ASSERT_TRUE(DesktopBridge::load(shelltest::pluginPath()));
    QMainWindow hidden;
    EXPECT_EQ(DesktopBridge::nsWindow(&hidden), nullptr);
    DesktopBridge::close(&hidden); // does nothing
    EXPECT_NE(DesktopBridge::nsWindow(&window), nullptr);
}

} // namespace

#include "bridge_test.moc"
