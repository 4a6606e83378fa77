// What a main window does as the application comes and goes (the foreground re-applies the followed
// system appearance, the background schedules the data trim), and the shortcut items of the desktop
// entry: listed as the launch registers them, handed over by a second launch, acted on when the
// window becomes active.
#include "layout/LayoutNotifications.h"
#include "platform/Settings.h"
#include "ShellFixture.h"

#include "app/SingleInstance.h"
#include "app/SystemAppearance.h"
#include "app/ThemeNotifications.h"
#include "shell/ColumnSceneDelegate.h"
#include "app/FirstFrame.h"
#include "kit/ActivityIndicator.h"
#include "shell/LoginViewController.h"
#include "shell/ResolveAccount.h"
#include "model/ColumnType.h"
#include "model/DataTrim.h"
#include "model/StoreAccess.h"
#include "platform/BackgroundTasks.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QFile>
#include <QPointer>
#include <qpa/qwindowsysteminterface.h>

using namespace nuvra::api;
using namespace nuvra::app;

using namespace nuvra;
using namespace nuvra::shell;

namespace {

// What the desktop does as the user moves between applications.
void setApplicationState(Qt::ApplicationState state) {
    // Qt by default queues a state change reported this way, so the handlers have not run when
    // this call returns. The two lines after it deliver the change and then let finish what the
    // handlers post in turn.
    QWindowSystemInterface::handleApplicationStateChanged(state);
    QCoreApplication::processEvents();
    waitForQueuedWork(); // not an outcome: the scenes' handlers the change posts run before the test goes on
}

// One application, one service and one stored account serve the whole suite, while the fixture
// object is new for each test. A test starts with the first main window signed in and active, and
// TearDown closes the windows it opened. Settings are not reset here, so a test that writes one
// has to remove it itself.
class LifecycleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = shelltest::makeTemporaryHome();
        service = startServiceForClient();
        ShellApplication::Options options;
        options.launch.pluginPath = shelltest::pluginPath();
        // The instance server lies under the temporary home, so the items the tests forward reach
        // this shell and not a copy of the program running on the same desktop.
        options.instanceServerName = QDir(home->path()).filePath(QStringLiteral("runtime/nuvra-instance"));
        shell = new ShellApplication(options);
        // After a failed launch the account is not created. SetUp then fails each test on the same
        // flag, before anything uses the missing account.
        launched = shell->launch();
        if (!launched)
            return;
        // The account goes into the store without the sign-in screen. Its id, 77, is what the
        // tests later look for in the activities of composers.
        const JSON user = JSON::fromData(R"({"id_str": "77", "name": "Lifecycle", "screen_name": "lifecycle"})");
        account = model::Account::addToStore(*model::openStore(),
                                             *model::Account::fromJson(user, QStringLiteral("t"), QStringLiteral("s")));
    }
    static void TearDownTestSuite() {
        // Deleted in the reverse order of creation: the application ends while the service it
        // talks to and the home that holds its files still exist.
        delete shell;
        delete service;
        delete home;
    }
    void SetUp() override {
        ASSERT_TRUE(launched);
        scene = shell->sessions().keyMainScene();
        ASSERT_NE(scene, nullptr);
        // The launch came before the account was stored, so the window cannot have opened with it
        // and has to be switched. Doing this in each SetUp also undoes what an earlier test did to
        // the window's account.
        scene->switchAccount(account);
        activate(scene->window());
    }
    void TearDown() override {
        // Only the first main window stays.
        for (SceneDelegate* other : shell->sessions().scenes())
            if (other != scene && other->window())
                other->window()->close();
        // The scene counts in the tests, such as "2 after one window opened", assume that one
        // scene is left here. The wait's result is not checked, so a window that stays open shows
        // up as a wrong count in a later test.
        waitFor([&] { return shell->sessions().scenes().size() == 1; }, 5000);
    }

    // Shows the window, makes it active and waits up to three seconds for that. The outcome is not
    // reported: a test that depends on which window is active has to check it itself.
    static void activate(QWidget* window) {
        window->show();
        QApplication::setActiveWindow(window);
        waitFor([&] { return window->isActiveWindow(); }, 3000);
    }

    // Finds scenes by the activity they would be restored from, not by their class. A scene that
    // has no activity to give yet is left out, which is why callers poll this with waitFor after
    // opening a window.
    QList<SceneDelegate*> scenesOfType(const QString& activityType) const {
        QList<SceneDelegate*> found;
        for (SceneDelegate* candidate : shell->sessions().scenes())
            if (const auto activity = candidate->stateRestorationActivity();
                activity && activity->activityType == activityType)
                found << candidate;
        return found;
    }

    static inline QTemporaryDir* home = nullptr;
    static inline ServiceProcess* service = nullptr;
    static inline ShellApplication* shell = nullptr;
    static inline bool launched = false;
    static inline model::Account account;
    // Read again in SetUp for each test. TearDown compares with it to decide which window stays
    // open.
    MainSceneDelegate* scene = nullptr;
};

TEST_F(LifecycleTest, TheForegroundReappliesTheSystemAppearanceOnlyWhileItIsFollowed) {
    struct Case {
        const char* name;
        bool followSystem;
        int expectedApplies;
    };
    for (const Case& c : {Case{"following the system", true, 1}, Case{"a chosen style", false, 0}}) {
        nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kUseSystemTintMode),
                                                           c.followSystem);
        // Qt ignores a change to the state it is already in, so the application has to leave the
        // foreground before it can come back. The observer is added after this step, so nothing
        // posted on the way out is counted.
        setApplicationState(Qt::ApplicationInactive);
        std::vector<std::optional<int>> applied;
        auto observation = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
            QString(ThemeNotifications::kThemeChanged), [&](const nuvra::platform::Notification& notification) {
                const QVariant style = notification.userInfo.value(QString(ThemeNotifications::kUserInterfaceStyleKey));
                // A post without a style is kept as an empty optional. Turned into an int it would
                // be 0 and could pass for a real style.
                applied.push_back(style.isValid() ? std::optional<int>(style.toInt()) : std::nullopt);
            });
        setApplicationState(Qt::ApplicationActive);
        // Fatal on purpose: with an empty list, front() below would be undefined behaviour.
        ASSERT_EQ(int(applied.size()), c.expectedApplies) << c.name;
        if (c.expectedApplies) {
            EXPECT_EQ(applied.front(), int(interfaceStyleOf(scene->window()->rootViewController()))) << c.name;
        }
    }
    // The defaults are shared by the whole suite, so the setting is taken out again for the tests
    // that follow.
    nuvra::platform::UserDefaults::standard().remove(QString(nuvra::platform::SettingsKeys::kUseSystemTintMode));
}

// At launch a window becomes active before its first frame: the appearance it re-applies waits
// behind that frame, and comes only when it changed since the window's content was themed as it was
// shown (here the accent colour set meanwhile). The window open before it applies at once.
TEST_F(LifecycleTest, AWindowActiveBeforeItsFirstFrameReappliesTheAppearanceOnScreenOnlyWhenItChanged) {
    // expectedApplies counts the posts of both windows together. The window already open gives one
    // in either case; the new window adds a second when the accent colour was set in between,
    // hence 1 and 2.
    struct Case {
        const char* name;
        std::optional<QString> tintSetMeanwhile;
        size_t expectedApplies;
    };
    auto& defaults = nuvra::platform::UserDefaults::standard();
    const QString tintKey(nuvra::platform::SettingsKeys::kTintColor);
    defaults.setValue(QString(nuvra::platform::SettingsKeys::kUseSystemTintMode), true);
    for (const Case& c :
         {Case{"unchanged", std::nullopt, 1u}, Case{"an accent colour set", QStringLiteral("#FF3B30"), 2u}}) {
        setApplicationState(Qt::ApplicationInactive);
        // The observer captures this pointer by reference and reads it at each post. It is still
        // null while the new window is being opened, and it becomes null again if the window is
        // destroyed.
        QPointer<QWidget> opened;
        std::vector<bool> appliedWhileOnScreen;
        auto observation = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
            QString(ThemeNotifications::kThemeChanged),
            [&](const nuvra::platform::Notification&) { appliedWhileOnScreen.push_back(hasShownFirstFrame(opened)); });
        SceneDelegate* added =
            shell->sessions().activate(UserActivity{ActivityTypes::kMain, {{ActivityKeys::kAccountId, account.id()}}});
        ASSERT_NE(added, nullptr) << c.name;
        opened = added->window();
        ASSERT_NE(opened, nullptr) << c.name;
        // Opening the window may itself have posted theme changes. They are dropped, so counting
        // begins with the activation below.
        appliedWhileOnScreen.clear();
        // Set after the content was themed and before the window becomes active, which makes the
        // accent colour the difference the window finds when it compares.
        if (c.tintSetMeanwhile)
            defaults.setValue(tintKey, *c.tintSetMeanwhile);
        // Synchronous delivery runs the handlers inside this call. setApplicationState would
        // process events first, and the new window could paint its first frame before becoming
        // active, which is the order this test must not have.
        QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(
            Qt::ApplicationActive);
        ASSERT_TRUE(waitFor([&] { return hasShownFirstFrame(opened); }, 5000)) << c.name;
        // The frame's follow-up runs on a later turn: a second application, if one comes, is waited for;
        // with none due, the turns until the window's frame-follow-up has run.
        bool followedUp = false;
        runAfterFirstFrame(opened, [&] { followedUp = true; });
        // With one application expected, the open window has already supplied it, so followedUp is
        // what makes this wait long enough to catch a surplus one. With two expected, the count
        // does the waiting. The exact comparison below then rejects any extra post.
        ASSERT_TRUE(waitFor([&] { return followedUp && appliedWhileOnScreen.size() >= c.expectedApplies; }, 5000))
            << c.name;
        ASSERT_EQ(appliedWhileOnScreen.size(), c.expectedApplies) << c.name << ": the open window at once";
        // The last post is the new window's, and it must have come once its frame was on screen.
        if (c.expectedApplies == 2u) {
            EXPECT_TRUE(appliedWhileOnScreen.back()) << c.name;
        }
        // The accent colour and the window both go before the next case, which again needs one
        // open window and an unchanged colour to start from.
        defaults.remove(tintKey);
        opened->close();
        waitFor([&] { return shell->sessions().scenes().size() == 1; }, 5000);
    }
    defaults.remove(QString(nuvra::platform::SettingsKeys::kUseSystemTintMode));
}

TEST_F(LifecycleTest, TheBackgroundSchedulesTheDataTrim) {
    // The task's name is listed from the moment the trim is scheduled, through its delay and until
    // it has ended. The test relies on this to see a trim that has not started yet.
    const auto trimPending = [] {
        return nuvra::platform::BackgroundTasks::runningNames().contains(QLatin1String(model::DataTrim::kTaskName));
    };
    // The presence of the key is what counts, not its value, so the key has to be removed before
    // the part of the test that watches for a trim.
    const auto trimmed = [] {
        return nuvra::platform::UserDefaults::standard().contains(model::DataTrim::kLastDataTrimKey);
    };
    // Earlier tests have moved the application to the background and may have left a trim on the
    // real scheduler. It must end before the clock is replaced, or its name and its key would be
    // taken for this test's own.
    setApplicationState(Qt::ApplicationActive);
    ASSERT_TRUE(waitFor([&] { return !trimPending(); }, 10000)) << "a trim scheduled by an earlier test has run";

    // The trim starts a while after the move to the background: the clock is moved on instead.
    nuvra::platform::ManualScheduler clock;
    // Declared after the clock and therefore destroyed before it, so the scheduler in use never
    // refers to a clock that is gone.
    nuvra::platform::ScopedScheduler useClock(clock);
    const std::chrono::milliseconds delay(model::DataTrim::kStartDelayMs);
    nuvra::platform::UserDefaults::standard().remove(model::DataTrim::kLastDataTrimKey);
    setApplicationState(Qt::ApplicationActive);
    // Twice the delay is more than enough for a trim to begin, had the foreground scheduled one.
    clock.advance(2 * delay);
    EXPECT_FALSE(trimPending()) << "staying in the foreground schedules nothing";
    EXPECT_FALSE(trimmed()) << "staying in the foreground trims nothing";

    setApplicationState(Qt::ApplicationInactive);
    ASSERT_TRUE(waitFor(trimPending, 5000)) << "the move to the background schedules a trim";
    // The delay runs from the scheduling, not from the clock's start. With a delay of D the clock
    // stands at 2D when the trim is scheduled, is moved to 3D minus one millisecond, where nothing
    // may have happened, and then to 3D.
    clock.advance(delay - std::chrono::milliseconds(1));
    EXPECT_FALSE(trimmed()) << "not before its delay";
    clock.advance(std::chrono::milliseconds(1));
    // The manual clock decides when the trim starts; its work still takes real time, so its end is
    // waited for.
    EXPECT_TRUE(waitFor(trimmed, 10000));
    EXPECT_TRUE(waitFor([&] { return !trimPending(); }, 10000));
    setApplicationState(Qt::ApplicationActive);
}

TEST_F(LifecycleTest, TheDesktopEntryOffersTheLaunchsShortcutItemsInOrder) {
    // Without the environment variable the path would be /data/nuvra.desktop, and the open below
    // would normally fail the test.
    QFile entry(qEnvironmentVariable("NUVRA_SOURCE_DIR") + QStringLiteral("/data/nuvra.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList actions;
    QMap<QString, QString> names, commands;
    QString group;
    // Keys are read according to the group they stand in, since Name= and Exec= occur in the main
    // group as well as in the actions. For "[Desktop Action TweetAction]" the group is the text
    // between the brackets, and cutting its first 15 characters leaves TweetAction as the key of
    // both maps. Empty parts are skipped because such a list usually ends with a semicolon.
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            group = line.mid(1, line.size() - 2);
        else if (group == QLatin1String("Desktop Entry") && line.startsWith(QLatin1String("Actions=")))
            actions = line.mid(8).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (group.startsWith(QLatin1String("Desktop Action ")) && line.startsWith(QLatin1String("Name=")))
            names[group.mid(15)] = line.mid(5);
        else if (group.startsWith(QLatin1String("Desktop Action ")) && line.startsWith(QLatin1String("Exec=")))
            commands[group.mid(15)] = line.mid(5);
    }
    const QList<ShortcutItem> items = shell->appDelegate().shortcutItems();
    // Equal sizes are required before the loop indexes both lists by the same number. With the
    // comparison by position this also rules out an action that the launch does not register.
    ASSERT_EQ(actions.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(actions[i], items[i].type);
        EXPECT_EQ(names.value(items[i].type), items[i].title);
        // The command line is split at spaces and given to the parser a second launch would use,
        // so a mistyped option in the entry fails here. An action without an Exec= line gives an
        // empty command and fails as well.
        const QStringList arguments = commands.value(items[i].type).split(QLatin1Char(' '));
        EXPECT_EQ(SingleInstance::shortcutItemsFromArguments(arguments), QStringList{items[i].type});
    }
}

TEST_F(LifecycleTest, ASecondLaunchsShortcutItemOpensTheComposerOrASearchColumn) {
    const QString server = shell->instanceServerName();
    // A true result means the item was handed over, not that it was acted on. This same process
    // receives it in its event loop, so the window appears during the wait that follows.
    ASSERT_TRUE(SingleInstance::forwardToRunningInstance(server, {}, {QStringLiteral("TweetAction")}));
    ASSERT_TRUE(waitFor([&] { return scenesOfType(ActivityTypes::kCompose).size() == 1; }, 5000));
    EXPECT_EQ(scenesOfType(ActivityTypes::kCompose)
                  .first()
                  ->stateRestorationActivity()
                  ->userInfo.value(ActivityKeys::kAccountId)
                  .toString(),
              account.id());

    // The composer just opened may have taken the activation, and an item is acted on when a main
    // window is active.
    activate(scene->window());
    ASSERT_TRUE(SingleInstance::forwardToRunningInstance(server, {}, {QStringLiteral("SearchAction")}));
    ASSERT_TRUE(waitFor([&] { return scenesOfType(ActivityTypes::kColumn).size() == 1; }, 5000));
    EXPECT_EQ(scenesOfType(ActivityTypes::kColumn)
                  .first()
                  ->stateRestorationActivity()
                  ->userInfo.value(ActivityKeys::kColumnType)
                  .toLongLong(),
              3);

    // Types the launch does not register, and anything that is not a plain name, do nothing.
    activate(scene->window());
    // Here the main window, one composer and one search column are open, so before is 3 and
    // composers is 1. After the refused items and the accepted one there must be 4 scenes, 2 of
    // them composers.
    const int before = int(shell->sessions().scenes().size());
    const qsizetype composers = scenesOfType(ActivityTypes::kCompose).size();
    ASSERT_TRUE(SingleInstance::forwardToRunningInstance(server, {},
                                                         {QStringLiteral("DeleteEverything"), QStringLiteral("../x")}));
    // Then one it registers, through the same socket: once its composer is open, the items sent
    // before it have been read, and nothing else opened.
    ASSERT_TRUE(SingleInstance::forwardToRunningInstance(server, {}, {QStringLiteral("TweetAction")}));
    ASSERT_TRUE(waitFor([&] { return scenesOfType(ActivityTypes::kCompose).size() == composers + 1; }, 5000));
    EXPECT_EQ(int(shell->sessions().scenes().size()), before + 1);
}

TEST_F(LifecycleTest, OnlyTheLastItemChosenWhileInactiveIsHandledOnActivation) {
    // A plain widget of the same process takes the activation. The main window becomes inactive
    // without the application leaving the foreground.
    QWidget elsewhere;
    activate(&elsewhere);
    ASSERT_FALSE(scene->window()->isActiveWindow());
    // The window keeps a single pending item, so the second call replaces the first and the
    // composer never opens.
    scene->performActionForShortcutItem(shell->appDelegate().shortcutItems().at(1)); // TweetAction
    scene->performActionForShortcutItem(shell->appDelegate().shortcutItems().at(0)); // SearchAction
    waitForQueuedWork(); // nothing must open: a window would be queued by the items
    EXPECT_EQ(shell->sessions().scenes().size(), 1) << "nothing happens before the window is active";
    activate(scene->window());
    ASSERT_TRUE(waitFor([&] { return shell->sessions().scenes().size() == 2; }, 5000));
    EXPECT_EQ(scenesOfType(ActivityTypes::kColumn).size(), 1);
    EXPECT_TRUE(scenesOfType(ActivityTypes::kCompose).isEmpty());
    // The item is cleared once handled; if it stayed, the next activation would open another
    // column.
    EXPECT_FALSE(scene->shortcutItemToProcess().has_value());
}

TEST_F(LifecycleTest, TheWelcomeScreenIgnoresTweetAndSearch) {
    // Needed for the last part of the test: with a chosen style the foreground applies nothing,
    // and the count would be 0 whatever the welcome screen did.
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kUseSystemTintMode),
                                                       true);
    // With no current account and no activity to restore, the new window opens on the sign-in
    // screen. The setting is put back right after, which does not move the open window off that
    // screen.
    nuvra::platform::settings::setCurrentAccount(QString());
    auto* signIn = qobject_cast<MainSceneDelegate*>(shell->sessions().activate(std::nullopt));
    nuvra::platform::settings::setCurrentAccount(account.id());
    ASSERT_NE(signIn, nullptr);
    ASSERT_TRUE(signIn->showsSignIn());
    activate(signIn->window());
    const int before = int(shell->sessions().scenes().size());
    for (const ShortcutItem& item : shell->appDelegate().shortcutItems())
        signIn->performActionForShortcutItem(item);
    waitForQueuedWork(); // nothing must open: a window would be queued by the items
    EXPECT_EQ(int(shell->sessions().scenes().size()), before);

    // Coming back to the foreground, the welcome screen takes no style of its own.
    setApplicationState(Qt::ApplicationInactive);
    int applied = 0;
    auto observation = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
        QString(ThemeNotifications::kThemeChanged), [&](const nuvra::platform::Notification&) { ++applied; });
    setApplicationState(Qt::ApplicationActive);
    // Two main windows are open at this point. One post comes from the signed-in window; a second
    // would have to come from the welcome screen.
    EXPECT_EQ(applied, 1) << "only the signed-in window applies";
    nuvra::platform::UserDefaults::standard().remove(QString(nuvra::platform::SettingsKeys::kUseSystemTintMode));
}

// "Sign in" fades out before the spinner takes its place, and fades back in when the sign-in is
// cancelled.
TEST_F(LifecycleTest, TheSignInButtonFadesOutAndBackIn) {
    nuvra::platform::settings::setCurrentAccount(QString());
    auto* signIn = qobject_cast<MainSceneDelegate*>(shell->sessions().activate(std::nullopt));
    nuvra::platform::settings::setCurrentAccount(account.id());
    ASSERT_NE(signIn, nullptr);
    ASSERT_TRUE(signIn->showsSignIn());
    activate(signIn->window());
    auto* login = qobject_cast<LoginViewController*>(signIn->window()->rootViewController());
    ASSERT_NE(login, nullptr);
    QPushButton* button = login->signInButton();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // The fade has to start from a fully opaque button, or the falling values sampled below would
    // prove nothing.
    ASSERT_TRUE(waitFor([&] { return button->isVisible() && effect->opacity() == 1.0; }));
    // The sign-in waits at its first step while the button fades.
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", "/oauth/request_token"}, {"delayMs", 5000}, {"count", 1}}));
    // With reduced motion off the fade takes time and passes through values that can be sampled.
    // It is set to 1 again at the end for the tests that follow.
    qputenv("NUVRA_REDUCED_MOTION", "0");

    QTest::mouseClick(button, Qt::LeftButton);
    QList<double> fading; // the button's opacity while it still shows
    // The condition doubles as the sampler: each poll records the opacity while the button shows,
    // and the wait ends when it is hidden.
    ASSERT_TRUE(waitFor([&] {
        if (button->isVisible())
            fading.append(effect->opacity());
        return !button->isVisible();
    }));
    // The ends do not count. Samples of 1.0, 0.6 and 0.2 pass, while a button that vanished at
    // once would leave nothing but 1.0.
    EXPECT_TRUE(std::any_of(fading.begin(), fading.end(), [](double o) { return o > 0 && o < 1; }))
        << "the button went at once";
    // Sorted when read backwards means the opacity never rose. Equal neighbours are allowed, since
    // two polls can fall within the same animation step.
    EXPECT_TRUE(std::is_sorted(fading.rbegin(), fading.rend()));
    EXPECT_TRUE(login->loadingIndicator()->isAnimating());

    ASSERT_TRUE(login->cancelButton()->isVisible());
    // The token request is held for five seconds, so the cancel is meant to arrive while the
    // sign-in is still at its first step.
    QTest::mouseClick(login->cancelButton(), Qt::LeftButton);
    QList<double> returning;
    ASSERT_TRUE(waitFor([&] {
        if (button->isVisible())
            returning.append(effect->opacity());
        return !returning.isEmpty() && returning.last() == 1.0;
    }));
    // The first sample may come a few steps into the fade, so it is compared with one half and not
    // with zero. A button restored without a fade would start at 1.0.
    EXPECT_LT(returning.first(), 0.5) << "the button came back at once";
    EXPECT_TRUE(std::is_sorted(returning.begin(), returning.end()));
    EXPECT_FALSE(login->loadingIndicator()->isAnimating());
    qputenv("NUVRA_REDUCED_MOTION", "1");
    // Clears the delay, so that a later request to the same route is not held up by it.
    service->clearFaults();
    signIn->window()->close();
}

// "New Tweet" from a window on sign-in writes as the account of another main window.
TEST_F(LifecycleTest, NewTweetFromAWindowOnSignInComposesForAWindowWithAnAccount) {
    nuvra::platform::settings::setCurrentAccount(QString());
    auto* signIn = qobject_cast<MainSceneDelegate*>(shell->sessions().activate(std::nullopt));
    nuvra::platform::settings::setCurrentAccount(account.id());
    ASSERT_NE(signIn, nullptr);
    ASSERT_TRUE(signIn->showsSignIn());
    activate(signIn->window());
    // Sent to the window's native handle, so the keys travel through Qt's shortcut handling as a
    // typed Ctrl+N does.
    QTest::keyClick(signIn->window()->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return scenesOfType(ActivityTypes::kCompose).size() == 1; }, 5000));
    // The sign-in window has no account to give, so the composer must have been opened with the
    // one the suite stored.
    EXPECT_EQ(scenesOfType(ActivityTypes::kCompose)
                  .first()
                  ->stateRestorationActivity()
                  ->userInfo.value(ActivityKeys::kAccountId)
                  .toString(),
              account.id());
}

// While the application is active, the desktop's switch between light and dark applies the theme
// for the new style when the theme follows the system, and nothing when a style is chosen.
TEST_F(LifecycleTest, ASwitchOfTheSystemAppearanceWhileActiveAppliesTheTheme) {
    const QPalette original = QApplication::palette();
    // The test turns the desktop to the opposite of what it finds, so it works on either. On a
    // light desktop the window colour becomes 20 and the text 240, and the expected style is Dark;
    // on a dark one it is the reverse.
    const bool wasDark = SystemAppearance::instance().interfaceStyle() == InterfaceStyle::Dark;
    QPalette other = original;
    other.setColor(QPalette::Window, wasDark ? QColor(240, 240, 240) : QColor(20, 20, 20));
    other.setColor(QPalette::WindowText, wasDark ? QColor(20, 20, 20) : QColor(240, 240, 240));
    for (const bool followSystem : {true, false}) {
        nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kUseSystemTintMode),
                                                           followSystem);
        std::vector<std::optional<int>> applied;
        auto observation = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
            QString(ThemeNotifications::kThemeChanged), [&](const nuvra::platform::Notification& notification) {
                const QVariant style = notification.userInfo.value(QString(ThemeNotifications::kUserInterfaceStyleKey));
                applied.push_back(style.isValid() ? std::optional<int>(style.toInt()) : std::nullopt);
            });
        QApplication::setPalette(other);
        QCoreApplication::processEvents();
        if (followSystem) {
            // One switch must give one application, although the palette change may reach several
            // widgets. The check is fatal because front() needs an element.
            ASSERT_EQ(applied.size(), 1u);
            EXPECT_EQ(applied.front(), int(wasDark ? InterfaceStyle::Light : InterfaceStyle::Dark));
        } else {
            EXPECT_TRUE(applied.empty());
        }
        // Switched back after the checks, so a post caused by the return is not counted in this
        // pass. The second pass then starts from the original palette and sees a real change
        // again.
        QApplication::setPalette(original);
        QCoreApplication::processEvents();
    }
    nuvra::platform::UserDefaults::standard().remove(QString(nuvra::platform::SettingsKeys::kUseSystemTintMode));
}

// The desktop entry routes both schemes to the program: the sign-in callback and the commands.
TEST_F(LifecycleTest, TheDesktopEntryRegistersTheSignInAndTheCommandSchemes) {
    QFile entry(qEnvironmentVariable("NUVRA_SOURCE_DIR") + QStringLiteral("/data/nuvra.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList types;
    // The nine characters of "MimeType=" are cut and the rest is split at semicolons, so "a;b;"
    // gives two types and no empty third.
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("MimeType=")))
            types = line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    EXPECT_TRUE(types.contains(QStringLiteral("x-scheme-handler/nuvra-auth")));
    EXPECT_TRUE(types.contains(QStringLiteral("x-scheme-handler/nuvra")));
}

// A display route closes the sheet the window shows before it posts; a route missing its query
// leaves the sheet and posts nothing; the list route names its list.
TEST_F(LifecycleTest, DisplayRoutesCloseTheWindowsSheetAndTheListRouteNamesItsList) {
    std::vector<QVariantMap> posted;
    auto observation = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
        QString(layout::kShowTweetNotification),
        [&](const nuvra::platform::Notification& notification) { posted.push_back(notification.userInfo); });
    auto* sheet = new QDialog(scene->window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    // The sheet deletes itself when closed, so it is watched through a guarded pointer. The later
    // check accepts both a hidden sheet and a deleted one.
    QPointer<QDialog> shown = sheet;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));

    // Each route lacks something it needs: the tweet route its id, the list route its l although t
    // is there, and the timeline route its whole query.
    for (const char* incomplete : {"nuvra://tweet", "nuvra://list?t=9", "nuvra://timeline"}) {
        scene->openURL(QUrl(QString::fromLatin1(incomplete)));
        EXPECT_TRUE(posted.empty()) << incomplete;
        EXPECT_TRUE(shown && shown->isVisible()) << incomplete;
    }
    scene->openURL(QUrl(QStringLiteral("nuvra://tweet?id=5")));
    // Checked without a wait, so the notification has to be posted before openURL returns. The
    // sheet may take a few more turns to disappear and is waited for.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.back().value(QStringLiteral("id")).toString(), QStringLiteral("5"));
    EXPECT_TRUE(waitFor([&] { return !shown || !shown->isVisible(); }, 3000)) << "the sheet is closed";

    // The two parameters end up in different places: t=9 becomes the posted id, and l=42 the list
    // carried by the column.
    scene->openURL(QUrl(QStringLiteral("nuvra://list?l=42&t=9")));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted.back().value(QStringLiteral("id")).toString(), QStringLiteral("9"));
    const QVariant column = posted.back().value(QStringLiteral("column"));
    // QVariant's value() quietly returns a default-constructed object when the type does not
    // match. The type is therefore required first, so the checks below read the posted column.
    ASSERT_EQ(column.metaType(), QMetaType::fromType<model::ColumnType>());
    EXPECT_EQ(column.value<model::ColumnType>().kind(), model::ColumnType::Kind::list);
    EXPECT_EQ(column.value<model::ColumnType>().list().id(), QStringLiteral("42"));
}

} // namespace
