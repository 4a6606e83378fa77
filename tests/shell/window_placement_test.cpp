// Every window opens inside the screen that shows it: a kept place and size that no longer fit it,
// and each kind of window opened from a main window on a small second screen.
#include "ShellFixture.h"

#include "api/JSON.h"
#include "app/SceneOpeners.h"
#include "app/UserActivity.h"
#include "model/Column.h"
#include "model/MediaEntity.h"
#include "model/StoreAccess.h"
#include "platform/Settings.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchWiring.h"
#include "shell/StoreRecovery.h"
#include "shell/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <functional>
#include <qpa/qplatformnativeinterface.h>

using namespace nuvra;
using namespace nuvra::shell;

namespace {

// The offscreen platform takes a new set of screens while the program runs, through its native
// interface: a screen of a new name is added, one left out is removed.
QJsonObject screenConfiguration() {
    // The function that reads the screens is asked for by name and comes back as a bare pointer,
    // so it must be cast to the exact signature the platform plugin uses. On a platform without it
    // the result is an empty object, which SetUp takes as a failure.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using Read = QJsonObject (*)(QPlatformNativeInterface*);
    auto read = native ? reinterpret_cast<Read>(native->nativeResourceForIntegration("configuration")) : nullptr;
    return read ? read(native) : QJsonObject();
}

void setScreenConfiguration(const QJsonObject& configuration) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using Write = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    // Without the platform's function nothing happens and nothing is reported; SetUp notices
    // because the screen it added cannot be found afterwards.
    if (auto write =
            native ? reinterpret_cast<Write>(native->nativeResourceForIntegration("setConfiguration")) : nullptr)
        write(configuration, native);
}

// The screen belongs to the application, and null means no screen has that name. The pointer must
// not be used once a new configuration has removed the screen.
QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// A window is inside a screen when its frame is, and the screen is the one it is on.
testing::AssertionResult insideScreen(const QWidget* window, const QScreen* screen) {
    const QRect frame = window->frameGeometry();
    // Both conditions count: a frame can lie within the screen's area while Qt still assigns the
    // window to another screen. Touching edges are inside, so a frame exactly as large as the
    // available area passes.
    if (window->screen() == screen && screen->availableGeometry().contains(frame))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << window->windowTitle().toStdString() << " at " << frame.x() << "," << frame.y()
                                       << " " << frame.width() << "x" << frame.height() << " on "
                                       << window->screen()->name().toStdString() << ", not inside "
                                       << screen->name().toStdString();
}

// The application is launched once for the suite, while the second screen, the scene sessions and
// the current account are set up anew for each test. The store is shared by the tests, so what one
// of them adds is still there for the next.
class WindowPlacementTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QTemporaryDir* home = shelltest::programHome();
        AppDelegate delegate;
        AppDelegate::Options options;
        options.storePath = QDir(home->path()).filePath(QStringLiteral("data/default.realm"));
        options.pluginPath = shelltest::pluginPath();
        // Nobody is there to answer a question about the store: quitting ends it at once, and
        // SetUp then reports the failed launch.
        options.storePrompt = [](const QString&, const store::StoreError&) { return StoreRecoveryChoice::quit; };
        launched = delegate.didFinishLaunching(options);
        wiring = new LaunchWiring(QDir(home->path()).filePath(QStringLiteral("runtime/nuvra-instance")));
    }
    static void TearDownTestSuite() {
        delete wiring;
        wiring = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(launched);
        // Checked after the launch, so a launch that failed is a failure on other platforms too
        // and not a skip. TearDown still runs after a skip, when there are no sessions yet.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            GTEST_SKIP() << "the screens are set through the offscreen platform";
        // Kept as it was before the test, for TearDown to put back.
        desktopScreens = screenConfiguration();
        ASSERT_FALSE(desktopScreens.isEmpty()) << "the offscreen platform gives its screens";
        // A small screen to the right of the first: 1024 x 600.
        QJsonObject both = desktopScreens;
        QJsonArray screens = both.value(QStringLiteral("screens")).toArray();
        screens.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("laptop")},
                                   {QStringLiteral("x"), 1600},
                                   {QStringLiteral("y"), 0},
                                   {QStringLiteral("width"), 1024},
                                   {QStringLiteral("height"), 600}});
        // The array taken out above is a copy, so the added screen counts only once the array is
        // put back.
        both.insert(QStringLiteral("screens"), screens);
        setScreenConfiguration(both);
        laptop = screenNamed(QStringLiteral("laptop"));
        ASSERT_NE(laptop, nullptr);
        sessions = std::make_unique<SceneSessions>();
        const api::JSON user =
            api::JSON::fromData(QByteArrayLiteral(R"({"id_str": "701", "name": "Placed", "screen_name": "placed"})"));
        account = model::Account::addToStore(
            *model::openStore(), *model::Account::fromJson(user, QStringLiteral("token"), QStringLiteral("secret")));
        platform::settings::setCurrentAccount(account.id());
    }
    void TearDown() override {
        // The sessions end while the small screen still exists. Their kept settings are removed
        // next, so the following test does not start from this one's windows, and the screens are
        // restored last.
        sessions.reset();
        platform::UserDefaults::standard().remove(QString(SceneSessions::kSettingsKey));
        setScreenConfiguration(desktopScreens);
    }

    // The main window of the account where it was last time: on the small screen, at a size it
    // does not have.
    MainSceneDelegate* openMainWindowOnTheLaptop() {
        // The position lies on the small screen, which spans x from 1600 to 2623, but the size
        // does not fit: 1700 + 1300 = 3000 is past the right edge and 40 + 860 = 900 is below the
        // bottom one. The cast gives null for another kind of scene, so callers check the result.
        auto* scene = qobject_cast<MainSceneDelegate*>(sessions->activate(
            app::UserActivity{app::ActivityTypes::kMain, {{app::ActivityKeys::kAccountId, account.id()}}},
            WindowFrame{QPoint(1700, 40), QSize(1300, 860)}));
        return scene;
    }

    // Static because googletest makes a new fixture object for each test, while these two last
    // from SetUpTestSuite to TearDownTestSuite.
    static inline bool launched = false;
    static inline LaunchWiring* wiring = nullptr;
    QJsonObject desktopScreens;
    // Not owned; valid from SetUp until TearDown restores the screens.
    QScreen* laptop = nullptr;
    std::unique_ptr<SceneSessions> sessions;
    model::Account account;
};

// Pure arithmetic on rectangles, so it needs neither the fixture nor a second screen.
TEST(WindowPlaceTest, TheFrameIsMovedTheLeastThatBringsItInsideAndTheContentShrinksOnlyToFit) {
    struct Case {
        const char* what;
        QRect available;
        // The top left corner of the frame, while the size below is that of the content without
        // its frame.
        QPoint position;
        QSize content;
        QMargins frame;
        WindowPlace expected;
    };
    const QRect desktop(0, 0, 1600, 1000);
    const QRect laptop(1600, 0, 1024, 600);
    // Left, top, right, bottom: the frame adds 2 to the content's width and 31 to its height.
    // Below the bottom edge, 400 + 31 = 431 and 1000 - 431 gives y 569; past the right edge, 670 +
    // 2 = 672 and 1600 - 672 gives x 928. On the small screen the largest content is 1024 - 2 =
    // 1022 by 600 - 31 = 569, or the whole 1024 by 600 without margins.
    const QMargins titled(1, 30, 1, 1);
    const std::vector<Case> cases = {
        {"inside already", desktop, {100, 100}, {680, 400}, titled, {{100, 100}, {680, 400}}},
        {"below the bottom edge", desktop, {2, 615}, {680, 400}, titled, {{2, 569}, {680, 400}}},
        {"past the right edge", desktop, {1200, 10}, {670, 700}, titled, {{928, 10}, {670, 700}}},
        {"left of the screen", laptop, {1500, 10}, {670, 400}, titled, {{1600, 10}, {670, 400}}},
        {"larger than the screen", laptop, {1700, 40}, {1300, 860}, titled, {{1600, 0}, {1022, 569}}},
        {"no frame known yet", laptop, {1700, 40}, {1300, 860}, {}, {{1600, 0}, {1024, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlace place = placeInside(c.available, c.position, c.content, c.frame);
        EXPECT_EQ(place.framePosition, c.expected.framePosition);
        EXPECT_EQ(place.contentSize, c.expected.contentSize);
    }
}

TEST_F(WindowPlacementTest, AKeptPlaceAndSizeTooLargeForTheScreenAreBroughtInsideIt) {
    MainSceneDelegate* scene = openMainWindowOnTheLaptop();
    ASSERT_TRUE(scene && scene->window());
    DesktopWindow* window = scene->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(insideScreen(window, laptop));
    // The kept size exceeds the screen in both directions, so the frame, not the content, must end
    // up filling the available area exactly.
    EXPECT_EQ(window->frameGeometry(), laptop->availableGeometry()) << "as large as the screen lets it be";
}

TEST_F(WindowPlacementTest, EachWindowOpensInsideTheScreenOfTheWindowItIsOpenedFrom) {
    MainSceneDelegate* main = openMainWindowOnTheLaptop();
    ASSERT_TRUE(main && main->window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main->window()));
    const std::vector<std::pair<const char*, std::function<void()>>> opens = {
        {"composer", [&] { app::SceneOpeners::openComposeWindow(account, {.text = QStringLiteral("placed")}); }},
        {"column window",
         [&] {
             app::SceneOpeners::openColumnWindow(account, model::ColumnType::plain(model::ColumnType::Kind::mentions));
         }},
        {"media window",
         [&] {
             // The photo never has to load: what is checked is the place of its window.
             model::MediaEntity photo = model::MediaEntity::make();
             photo.setType(model::MediaEntity::Type::photo);
             photo.setMediaUrl(QStringLiteral("http://127.0.0.1:9/media/photo.jpg"));
             app::SceneOpeners::openGalleryWindow(account, photo);
         }},
        {"settings", [&] { app::SceneOpeners::openSettingsWindow(account); }},
    };
    for (const auto& [kind, open] : opens) {
        SCOPED_TRACE(kind);
        // The loop closes none of the windows it opens, so the main window has to be made active
        // again before the next one. Activation arrives through the event loop, hence the wait.
        main->window()->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == main->window(); }));
        // Compared with the count just before, as windows of earlier turns may still be listed.
        // The check also ensures that the last scene is the new one and not an older window.
        const qsizetype before = sessions->scenes().size();
        open();
        ASSERT_EQ(sessions->scenes().size(), before + 1);
        DesktopWindow* window = sessions->scenes().last()->window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(insideScreen(window, laptop));
        // One shared pixel is enough here; the exact offset from the main window is left open.
        EXPECT_TRUE(window->frameGeometry().intersects(main->window()->frameGeometry())) << "over the main window";
    }
}

} // namespace
