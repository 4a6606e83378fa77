// Launch order, an unopenable store, the window kinds chosen by activity, their restoration at the
// next launch, and the menu bar with its key commands.
#include "platform/Settings.h"
#include "ShellFixture.h"

#include "app/SceneOpeners.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchWiring.h"
#include "shell/ComposeSceneDelegate.h"
#include "compose_screens/ReplyingToView.h"
#include "status/QuotedStatusView.h"
#include "shell/ResolveAccount.h"
#include "shell/SceneConfiguration.h"
#include "shell/StoreRecovery.h"
#include "shell/UsageReporting.h"
#include "model/AppGroupExport.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "platform/UserDefaults.h"
#include "settings/StoreClasses.h"
#include "layout/ColumnsEditorViewController.h"
#include "settings_screens/AboutViewController.h"
#include "settings_screens/AppearanceSettingsViewController.h"
#include "settings_screens/FiltersViewController.h"
#include "settings_screens/GeneralSettings.h"
#include "kit/FormValueRow.h"
#include "settings_screens/SettingsForm.h"
#include "settings_screens/ThemeSettingViewController.h"
#include "layout/InterfaceIdiom.h"
#include "app/ThemeSettings.h"
#include <QLabel>
#include "shell/SettingsSceneDelegate.h"
#include "store/Configuration.h"
#include "kit/ImageLoader.h"
#include "status/MediaImageRequest.h"
#include "users/LoadUserProfileView.h"

#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

using namespace nuvra::api;
using namespace nuvra::app;
using namespace nuvra::settings;

using namespace nuvra;
using namespace nuvra::shell;

namespace {

QTemporaryDir* home() {
    return shelltest::programHome();
}

// The launch in SetUpTestSuite and the last step of the store recovery test both use this path, so
// the recovery test can point the default store back at the same file the launch opened.
QString storePath() {
    return QDir(home()->path()).filePath(QStringLiteral("data/default.realm"));
}

// The launch runs once for the whole suite and its results stay in static members, while each test
// gets its own SceneSessions. The store is not emptied between tests: accounts added by one remain
// for those that follow, so each test uses ids of its own (501, 502, 601 and so on) and none may
// count on an exact number of accounts.
class ScenesTest : public ::testing::Test {
protected:
    // The delegate is a local that ends with this function, so the results the tests look at are
    // copied out of it here.
    static void SetUpTestSuite() {
        home();
        AppDelegate delegate;
        AppDelegate::Options options;
        options.storePath = storePath();
        options.pluginPath = shelltest::pluginPath();
        // A store that fails to open is answered with quit straight away, so a broken setup never
        // waits for someone to choose.
        options.storePrompt = [](const QString&, const store::StoreError&) { return StoreRecoveryChoice::quit; };
        launched = delegate.didFinishLaunching(options);
        steps = delegate.launchSteps();
        shortcuts = delegate.shortcutItems();
        // The launch's hooks, as the application installs them: windows asked for open in the
        // sessions each test makes.
        wiring = new LaunchWiring(QDir(home()->path()).filePath(QStringLiteral("runtime/nuvra-instance")));
    }
    // The pointer is cleared after the delete, as the wiring test does too, so a second delete of
    // it would do nothing.
    static void TearDownTestSuite() {
        delete wiring;
        wiring = nullptr;
    }
    void SetUp() override {
        // A failed assertion here makes the test framework skip the test body, so no test goes on
        // with a null sessions pointer. TearDown still runs, and its reset() accepts a null
        // pointer.
        ASSERT_TRUE(launched);
        sessions = std::make_unique<SceneSessions>();
    }
    // The sessions go first and the stored list after them, so nothing they wrote while alive is
    // left for the next test. A leftover list would make restore() bring back windows where the
    // restoration test expects the single one of an empty list.
    void TearDown() override {
        sessions.reset();
        nuvra::platform::UserDefaults::standard().remove(QString(SceneSessions::kSettingsKey));
    }

    // Builds an account from the smallest user record the tests need and puts it in the default
    // store. The screen name serves as the display name too. Both arguments go into the JSON text
    // unescaped, so they must hold no quotes or backslashes. What comes back is the result of
    // addToStore, not the account parsed here.
    static model::Account storeAccount(const QString& id, const QString& screenName) {
        JSON user = JSON::fromData(
            QStringLiteral(R"({"id_str": "%1", "name": "%2", "screen_name": "%2"})").arg(id, screenName).toUtf8());
        const auto account = model::Account::fromJson(user, QStringLiteral("token"), QStringLiteral("secret"));
        return model::Account::addToStore(*model::openStore(), *account);
    }

    // Starts false, so SetUp stops each test unless the launch has reported success.
    static inline bool launched = false;
    // A raw pointer because its lifetime is the suite's, apart from the one test that deletes the
    // wiring and builds it again.
    static inline LaunchWiring* wiring = nullptr;
    static inline QStringList steps;
    static inline QList<ShortcutItem> shortcuts;
    std::unique_ptr<SceneSessions> sessions;
};

TEST_F(ScenesTest, LaunchRunsItsStepsInOrder) {
    // The lists are compared as a whole, so an added, dropped or moved launch step fails here.
    EXPECT_EQ(steps, (QStringList{"bridge", "usage", "store", "defaults", "export", "shortcuts"}));
    EXPECT_TRUE(UsageReporting::isStarted());
    // Order counts here too: analytics has to be listed before crashes.
    EXPECT_EQ(UsageReporting::startedServices(),
              (QList<UsageReporting::Service>{UsageReporting::Service::analytics, UsageReporting::Service::crashes}));
    EXPECT_EQ(shortcuts, (QList<ShortcutItem>{{"SearchAction", "Search", {}}, {"TweetAction", "New Tweet", {}}}));
    EXPECT_TRUE(QFile::exists(storePath()));
    EXPECT_EQ(model::openStore()->schemaVersion(), model::StoreConfiguration::kSchemaVersion);
}

TEST_F(ScenesTest, TheLaunchsAccountsReachTheAppGroupOnceTheLoopRuns) {
    // The launch writes the app group's records behind itself, once the event loop runs: both
    // arrive.
    nuvra::platform::UserDefaults& group = nuvra::platform::UserDefaults::suite(model::AppGroupExport::kSuiteName);
    // waitFor keeps the event loop turning until the key appears or its time runs out. Only the
    // presence of the two keys is checked, not what they hold.
    ASSERT_TRUE(waitFor([&] { return group.contains(QStringLiteral("accounts")); }));
    ASSERT_TRUE(waitFor([&] { return group.contains(QStringLiteral("lists")); }));
}

TEST_F(ScenesTest, TheWiringRemovesTheHooksItInstalled) {
    // A second launch in the same process (a test's, or a window kind's own) must not find the
    // first wiring's loader still holding its network.
    const auto photoLoader = [] { return kit::ImageLoader::shared().loaderNamed(status::kPhotoServiceLoaderName); };
    // This is fatal and comes before the delete, so if the loader is missing the suite's wiring is
    // left as it was.
    ASSERT_NE(photoLoader(), nullptr);
    delete wiring;
    wiring = nullptr;
    EXPECT_EQ(photoLoader(), nullptr);
    // The replacement uses the same instance path as the first wiring and is left in place. Later
    // tests open windows through it, and TearDownTestSuite deletes it.
    wiring = new LaunchWiring(QDir(home()->path()).filePath(QStringLiteral("runtime/nuvra-instance")));
    EXPECT_NE(photoLoader(), nullptr);
}

// A plain test without the fixture: it needs no sessions and calls home() itself. It works on
// files in a folder of its own, but it moves the program's default store, which the last step has
// to undo.
TEST(StoreRecoveryTest, AnUnopenableStoreAsksAndEitherQuitsOrStartsFresh) {
    home();
    QTemporaryDir folder;
    const QString damaged = QDir(folder.path()).filePath(QStringLiteral("damaged.realm"));
    {
        // The inner scope closes the file, so all 4096 bytes are written out before the store
        // tries to open it.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    int asked = 0;
    // The callback stands in for the question to the user. Counting its calls shows that a refusal
    // is final: the store is not tried and asked about a second time.
    EXPECT_FALSE(configureStoreWithRecovery(damaged, [&](const QString& path, const store::StoreError&) {
        ++asked;
        EXPECT_EQ(path, damaged);
        return StoreRecoveryChoice::quit;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QFile(damaged).size(), 4096) << "quitting leaves the file as it was";

    // With startFresh the same damaged path now succeeds. The old file is moved aside under its
    // own name plus ".unopened-" and a suffix, so the pattern must match exactly one file, and its
    // 4096 bytes show that it is the damaged one and not the new store.
    EXPECT_TRUE(configureStoreWithRecovery(
        damaged, [](const QString&, const store::StoreError&) { return StoreRecoveryChoice::startFresh; }));
    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("damaged.realm.unopened-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFile(QDir(folder.path()).filePath(aside.first())).size(), 4096) << "the old file is kept";

    // A file of a newer version is never opened, so never downgraded.
    const QString newer = QDir(folder.path()).filePath(QStringLiteral("newer.realm"));
    {
        // Opening with a schema version one above the program's own creates a sound file that only
        // a later version could have written. The failure that follows is thus about the version
        // and not about damage.
        store::Configuration configuration = model::StoreConfiguration::make(newer, applicationStoreClasses());
        configuration.schemaVersion = model::StoreConfiguration::kSchemaVersion + 1;
        ASSERT_NE(store::Realm::open(configuration), nullptr);
    }
    // Empty until the prompt runs, so has_value() below proves that the question was asked for
    // this file as well. The exact kind of error is left open.
    std::optional<store::StoreError::Kind> kind;
    EXPECT_FALSE(configureStoreWithRecovery(newer, [&](const QString&, const store::StoreError& error) {
        kind = error.kind;
        return StoreRecoveryChoice::quit;
    }));
    EXPECT_TRUE(kind.has_value());
    // Reading the file again with the higher version shows that the refused attempt did not
    // rewrite it: its schema version is still kSchemaVersion + 1.
    store::Configuration check = model::StoreConfiguration::make(newer, applicationStoreClasses());
    check.schemaVersion = model::StoreConfiguration::kSchemaVersion + 1;
    const store::RealmRef reopened = store::Realm::open(check);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->schemaVersion(), model::StoreConfiguration::kSchemaVersion + 1);

    // Back to the suite's store for the other tests of this program.
    ASSERT_FALSE(model::StoreConfiguration::configureDefaultStore(storePath(), applicationStoreClasses()).has_value());
}

TEST(SceneConfigurationTest, TheActivityTypePicksTheWindowKind) {
    // Two of the rows are fallbacks: a type nobody knows and a window that connects with no
    // activity both get the main window, never an error. The empty optional keeps "no activity"
    // apart from an activity with an unknown type.
    const std::vector<std::pair<std::optional<QString>, SceneConfiguration>> cases = {
        {ActivityTypes::kGallery, {"Gallery Scene Configuration", SceneKind::gallery}},
        {ActivityTypes::kCompose, {"Compose Scene Configuration", SceneKind::compose}},
        {ActivityTypes::kColumn, {"Column Scene Configuration", SceneKind::column}},
        {ActivityTypes::kSettings, {"Settings Scene Configuration", SceneKind::settings}},
        {ActivityTypes::kMain, {"Default Configuration", SceneKind::main}},
        {QStringLiteral("it.orbeck.ios.nuvra.unknown"), {"Default Configuration", SceneKind::main}},
        {std::nullopt, {"Default Configuration", SceneKind::main}},
    };
    for (const auto& [type, expected] : cases) {
        const std::optional<UserActivity> activity =
            type ? std::optional<UserActivity>(UserActivity{*type, {}}) : std::nullopt;
        EXPECT_EQ(configurationForConnecting(activity), expected)
            << type.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST_F(ScenesTest, WindowsOpenFromActivitiesAndComeBackAtTheNextLaunch) {
    const model::Account account = storeAccount(QStringLiteral("501"), QStringLiteral("restorer"));
    // Set before restore(), because with nothing stored the one main window takes the current
    // account.
    nuvra::platform::settings::setCurrentAccount(account.id());
    sessions->restore();
    ASSERT_EQ(sessions->mainScenes().size(), 1) << "nothing stored: one main window";
    EXPECT_EQ(sessions->mainScenes().first()->accountId(), account.id());
    // The openers are static and know nothing of this test's sessions. The hooks installed by the
    // launch wiring carry the request to the SceneSessions that is alive.
    SceneOpeners::openComposeWindow(account, {.text = QStringLiteral("draft")});
    SceneOpeners::openColumnWindow(account, model::ColumnType::plain(model::ColumnType::Kind::mentions));
    // Scenes are kept in the order they were opened: main at 0, compose at 1, column at 2. The
    // stored activities below are read by the same positions.
    ASSERT_EQ(sessions->scenes().size(), 3);
    auto* compose = qobject_cast<ComposeSceneDelegate*>(sessions->scenes()[1]);
    ASSERT_NE(compose, nullptr) << "the compose scene is the real composer";
    EXPECT_EQ(compose->window()->windowTitle(), QStringLiteral("New Tweet"));
    // With no earlier size to return to, the window opens at its minimum.
    EXPECT_EQ(compose->window()->size(), ComposeSceneDelegate::kMinimumSize);
    EXPECT_EQ(compose->window()->minimumSize(), ComposeSceneDelegate::kMinimumSize);
    ASSERT_NE(compose->composer(), nullptr);
    EXPECT_EQ(compose->composer()->text(), QStringLiteral("draft"));
    EXPECT_EQ(compose->composer()->account().id(), account.id());

    const QList<UserActivity> stored = SceneSessions::storedActivities();
    ASSERT_EQ(stored.size(), 3);
    // The whole activity is compared, so a main window stores its account id and nothing else.
    EXPECT_EQ(stored[0], (UserActivity{ActivityTypes::kMain, {{ActivityKeys::kAccountId, account.id()}}}));
    EXPECT_EQ(stored[1].activityType, ActivityTypes::kCompose);
    EXPECT_EQ(stored[1].userInfo.value(ActivityKeys::kInitialText).toString(), QStringLiteral("draft"));
    EXPECT_EQ(stored[2].activityType, ActivityTypes::kColumn);
    // A column type is stored as a number, and mentions is 1. Changing that number would make
    // windows stored earlier come back as another column.
    EXPECT_EQ(stored[2].userInfo.value(ActivityKeys::kColumnType).toLongLong(), 1);

    // Closing a window that is not the last forgets it.
    compose->composer()->close(true); // discards: a typed text would ask first
    ASSERT_TRUE(waitFor([&] { return SceneSessions::storedActivities().size() == 2; }));

    // This stands for the next launch. The stored list must outlive the old sessions: dropping
    // them is not the same as closing their windows, so the main and the column window are still
    // there to restore.
    sessions = std::make_unique<SceneSessions>();
    sessions->restore();
    ASSERT_EQ(sessions->scenes().size(), 2);
    EXPECT_EQ(sessions->mainScenes().first()->accountId(), account.id());
    // The order survives as well: main first, column last, with the closed composer gone from
    // between them.
    EXPECT_EQ(sessions->scenes().last()->stateRestorationActivity()->activityType, ActivityTypes::kColumn);
}

// A screen may show statuses it fetched and never stored (a detail screen's replies and
// ancestors): a reply to one, or a quote of one, still reaches the composer.
TEST_F(ScenesTest, AComposeWindowRepliesToAndQuotesStatusesThatAreInNoStore) {
    const model::Account account = storeAccount(QStringLiteral("502"), QStringLiteral("replier"));
    nuvra::platform::settings::setCurrentAccount(account.id());
    // The status is parsed for the account but never added to the store, which is the point of the
    // test. The author's id is the status id with a 9 before it, so status 7777 is by user 97777
    // and 8888 by 98888.
    const auto fetched = [&](const QString& id, const QString& author) {
        const JSON tweet = JSON::fromData(QStringLiteral(R"({"id_str": "%1", "full_text": "fetched %1",
            "created_at": "Wed Oct 10 20:19:24 +0000 2018",
            "user": {"id_str": "9%1", "name": "%2", "screen_name": "%2"}})")
                                              .arg(id, author)
                                              .toUtf8());
        return *model::Status::fromJson(tweet, account.id());
    };
    SceneOpeners::openComposeWindow(account, {.inReplyTo = fetched(QStringLiteral("7777"), QStringLiteral("ann")),
                                              .quoting = fetched(QStringLiteral("8888"), QStringLiteral("bob"))});
    // restore() was not called, so there is no main window and the composer is the scene at 0.
    ASSERT_EQ(sessions->scenes().size(), 1);
    auto* compose = qobject_cast<ComposeSceneDelegate*>(sessions->scenes()[0]);
    ASSERT_NE(compose, nullptr);
    ASSERT_NE(compose->composer(), nullptr);
    EXPECT_EQ(compose->composer()->inReplyTo().id(), QStringLiteral("7777"));
    EXPECT_EQ(compose->composer()->quoting().id(), QStringLiteral("8888"));
    // isVisibleTo asks whether the view would show if the composer did, so the answer does not
    // depend on whether the window is on screen yet.
    EXPECT_TRUE(compose->composer()->replyingToView()->isVisibleTo(compose->composer()));
    EXPECT_TRUE(compose->composer()->quotedStatusView()->isVisibleTo(compose->composer()));

    // What comes back at the next launch is the ids alone.
    const QList<UserActivity> stored = SceneSessions::storedActivities();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].userInfo.value(ActivityKeys::kInReplyToId).toString(), QStringLiteral("7777"));
    EXPECT_EQ(stored[0].userInfo.value(ActivityKeys::kQuotingId).toString(), QStringLiteral("8888"));
    // The statuses themselves are handed over only while the program runs. The stored form must
    // have no objects, since only the ids can be written out.
    EXPECT_TRUE(stored[0].objects.isEmpty());
    compose->composer()->close(true);
}

TEST_F(ScenesTest, AMainWindowOfARemovedAccountFallsBackToTheCurrentOneOrSignIn) {
    // This account is in the store and 999 is not, so the first window has somewhere to fall back
    // to.
    const model::Account current = storeAccount(QStringLiteral("601"), QStringLiteral("current"));
    nuvra::platform::settings::setCurrentAccount(current.id());
    auto* restored = qobject_cast<MainSceneDelegate*>(
        sessions->activate(UserActivity{ActivityTypes::kMain, {{ActivityKeys::kAccountId, QStringLiteral("999")}}}));
    EXPECT_EQ(restored->accountId(), current.id());
    // Now the current id has no stored account either. Account 601 is still in the store, yet the
    // window must show sign-in and not pick an account by itself.
    nuvra::platform::settings::setCurrentAccount(QStringLiteral("998"));
    auto* nobody = qobject_cast<MainSceneDelegate*>(
        sessions->activate(UserActivity{ActivityTypes::kMain, {{ActivityKeys::kAccountId, QStringLiteral("999")}}}));
    EXPECT_TRUE(nobody->showsSignIn());
    // The id that was asked for is dropped, so the stale 999 is not written back for the next
    // launch.
    EXPECT_FALSE(nobody->stateRestorationActivity()->userInfo.contains(ActivityKeys::kAccountId));
}

TEST_F(ScenesTest, TheMenuBarHasItsCommandsAndTheirKeys) {
    // An empty id means signed out, whatever accounts earlier tests left in the store.
    nuvra::platform::settings::setCurrentAccount(QString());
    auto* main = qobject_cast<MainSceneDelegate*>(sessions->activate(std::nullopt));
    QMenuBar* bar = main->window()->menuBar();
    QStringList menus;
    for (QAction* action : bar->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"Nuvra", "File"})) << "no Edit and no Format menu";
    struct Item {
        QString menu, title;
        QKeySequence keys;
    };
    const std::vector<Item> items = {
        {"Nuvra", "Preferences...", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"File", "New Tweet", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"File", "New Window", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)},
    };
    // Titles must match exactly, both the menu's and the item's. If either is missing, found stays
    // null and the assertion names the item.
    for (const Item& item : items) {
        QAction* found = nullptr;
        for (QAction* menuAction : bar->actions())
            if (menuAction->text() == item.menu)
                for (QAction* action : menuAction->menu()->actions())
                    if (action->text() == item.title)
                        found = action;
        ASSERT_NE(found, nullptr) << item.title.toStdString();
        EXPECT_EQ(found->shortcut(), item.keys) << item.title.toStdString();
    }
    // File is at index 1 because the list of menus above was checked to be Nuvra, then File.
    QAction* file = bar->actions().at(1);
    EXPECT_EQ(file->menu()->actions().at(0)->text(), QStringLiteral("New Tweet"));
    EXPECT_EQ(file->menu()->actions().at(1)->text(), QStringLiteral("New Window"));

    DesktopWindow* window = main->window();
    window->activateWindow();
    // Shortcuts fire only in the active window, and a test run may not be given activation by the
    // desktop, so it is set from inside the program and then waited for.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }, 3000));

    // Ctrl+, and Ctrl+N while signed out: nothing opens.
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(sessions->scenes().size(), 1);

    // Ctrl+Alt+N opens another main window.
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(sessions->mainScenes().size(), 2);

    // With an account: Ctrl+N opens the composer, Ctrl+, the settings.
    const model::Account account = storeAccount(QStringLiteral("701"), QStringLiteral("menus"));
    main->switchAccount(account);
    // Ctrl+Alt+N has just opened a second main window, which may have become the active one, so
    // the first is made active again before its keys are pressed.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }, 3000));
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    ComposeSceneDelegate* composeScene = nullptr;
    // Searched by type because there are now two main windows, so the composer is not at the
    // position it has in the other tests.
    for (SceneDelegate* scene : sessions->scenes())
        if (auto* found = qobject_cast<ComposeSceneDelegate*>(scene))
            composeScene = found;
    ASSERT_NE(composeScene, nullptr);
    // Exactly the account id: an empty composer adds no text, reply or quote to what is stored.
    EXPECT_EQ(composeScene->stateRestorationActivity()->userInfo,
              (QVariantMap{{ActivityKeys::kAccountId, account.id()}}));
    // The settings window is the real one, for the window's account, on its general pane.
    auto* settingsScene = qobject_cast<SettingsSceneDelegate*>(sessions->scenes().last());
    ASSERT_NE(settingsScene, nullptr);
    EXPECT_EQ(settingsScene->account().id(), account.id());
    EXPECT_NE(qobject_cast<nuvra::settings_screens::GeneralSettings*>(settingsScene->stack()->rootScreen()), nullptr);
}

// Ctrl+W closes the window that has the keys, as its frame's close button does: the settings, then
// the composer, each given the keys as the desktop gives them.
TEST_F(ScenesTest, CtrlWClosesTheWindowWithTheKeysAsItsFrameDoes) {
    const model::Account account = storeAccount(QStringLiteral("711"), QStringLiteral("closing"));
    nuvra::platform::settings::setCurrentAccount(account.id());
    auto* main = qobject_cast<MainSceneDelegate*>(sessions->activate(std::nullopt));
    ASSERT_NE(main, nullptr);
    DesktopWindow* window = main->window();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }, 3000));
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_EQ(sessions->scenes().size(), 3) << "a composer and the settings open beside the main window";

    // The last opened window is closed first. With open at 3 the settings go and 2 scenes remain,
    // with open at 2 the composer goes and 1 remains, and the loop ends before it reaches the main
    // window.
    for (qsizetype open = 3; open > 1; --open) {
        // Closing may delete the window, and a QPointer then turns null. The check after the close
        // accepts both outcomes, deleted or merely hidden.
        QPointer<QWidget> keys = sessions->scenes().last()->window();
        ASSERT_NE(keys, window);
        QApplication::setActiveWindow(keys);
        ASSERT_TRUE(waitFor([&] { return keys->isActiveWindow(); }, 3000));
        // The composer has no text, so it closes without asking whether to discard a draft.
        QTest::keyClick(keys, Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return sessions->scenes().size() == open - 1; }, 3000))
            << "Ctrl+W leaves the window open";
        EXPECT_TRUE(!keys || !keys->isVisible());
    }
    EXPECT_EQ(sessions->scenes().size(), 1);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ScenesTest, TheSettingsWindowShowsItsPanesAndPushesWhatTheyAskFor) {
    const model::Account shown = storeAccount(QStringLiteral("801"), QStringLiteral("shown"));
    const model::Account other = storeAccount(QStringLiteral("802"), QStringLiteral("other"));
    nuvra::platform::settings::setCurrentAccount(shown.id());
    // Asked for the other account: the window is that account's, and its pane lists every account.
    auto* scene = qobject_cast<SettingsSceneDelegate*>(
        sessions->activate(UserActivity{ActivityTypes::kSettings, {{ActivityKeys::kAccountId, other.id()}}}));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->account().id(), other.id());
    DesktopWindow* window = scene->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), SettingsSceneDelegate::kMinimumSize);
    EXPECT_EQ(window->minimumSize(), SettingsSceneDelegate::kMinimumSize) << "it can grow, not shrink";
    auto* general = qobject_cast<nuvra::settings_screens::GeneralSettings*>(scene->stack()->rootScreen());
    ASSERT_NE(general, nullptr);
    // At least two and not exactly two, because accounts stored by earlier tests are listed as
    // well.
    ASSERT_TRUE(waitFor([&] { return general->accountRows().size() >= 2; }));
    QStringList names;
    for (const nuvra::kit::FormValueRow* row : general->accountRows())
        names << row->title();
    EXPECT_TRUE(names.contains(QStringLiteral("@shown")));
    EXPECT_TRUE(names.contains(QStringLiteral("@other")));

    // An account's row pushes its columns editor above the pane; Escape comes back.
    nuvra::kit::FormValueRow* row = general->accountRows()[names.indexOf(QStringLiteral("@shown"))];
    // With many accounts the row may lie below the visible part of the form, and the click has to
    // land on something shown.
    general->form()->ensureWidgetVisible(row);
    // The name list was filled in row order, so the index of "@shown" is also the index of its
    // row. The click lands near the left edge, halfway down.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    auto* editor = qobject_cast<nuvra::layout::ColumnsEditorViewController*>(scene->stack()->topScreen());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->windowTitle().startsWith(QStringLiteral("@shown")));
    QTest::keyClick(scene->stack(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return scene->stack()->count() == 1; }));

    // The pane list, by keyboard: each pane in turn.
    QListWidget* panes = scene->paneList();
    panes->setFocus();
    const std::vector<const char*> expected = {"SettingsViewController",     "AppearanceSettingsViewController",
                                               "ThemeSettingViewController", "GestureSettingViewController",
                                               "FiltersViewController",      "AboutViewController"};
    // The list is walked from top to bottom, one Down for each name. Six presses end on the About
    // pane, which the rest of the test works with.
    for (const char* name : expected) {
        QTest::keyClick(panes, Qt::Key_Down);
        QWidget* root = scene->stack()->rootScreen();
        ASSERT_NE(root, nullptr);
        // The meta-object gives the class name with its namespaces. Taking the part after the last
        // "::" turns "nuvra::settings_screens::AboutViewController" into "AboutViewController".
        EXPECT_EQ(QString::fromLatin1(root->metaObject()->className()).section(QStringLiteral("::"), -1),
                  QString::fromLatin1(name));
    }

    // About: the maker's row opens that profile in the same stack.
    auto* about = qobject_cast<nuvra::settings_screens::AboutViewController*>(scene->stack()->rootScreen());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->versionLabel()->text(), QStringLiteral("Nuvra ") + QStringLiteral(NUVRA_TEST_VERSION));
    QTest::mouseClick(about->makerRow(), Qt::LeftButton, {}, QPoint(20, 20));
    auto* profile = qobject_cast<nuvra::users::LoadUserProfileView*>(scene->stack()->topScreen());
    ASSERT_NE(profile, nullptr);
    // The profile lies above the About pane and does not replace it, so there is a screen to go
    // back to.
    EXPECT_EQ(scene->stack()->count(), 2);
}

// A palette tile chosen in the theme pane is what the touch layouts draw with; the desktop keeps
// its own two palettes.
TEST_F(ScenesTest, AChosenPaletteTileDrawsTheTouchLayoutsAndLeavesTheDesktopsPalettes) {
    nuvra::platform::UserDefaults& defaults = nuvra::platform::UserDefaults::standard();
    // With the system's tint followed, the light or dark style would depend on the machine.
    // Turning it off and choosing Light makes the light palette the one in use.
    app::ThemeSettings::setUseSystemTintMode(false);
    app::Theme::selectStyle(app::ThemeStyle::Light);
    struct Case {
        nuvra::layout::InterfaceIdiom idiom;
        QString drawnWith;
    };
    const Case cases[] = {{nuvra::layout::InterfaceIdiom::desktop, app::Theme::desktopLight()->name()},
                          {nuvra::layout::InterfaceIdiom::tablet, QStringLiteral("sepia")},
                          {nuvra::layout::InterfaceIdiom::phone, QStringLiteral("sepia")}};
    for (const Case& c : cases) {
        // The idiom is set before the pane is built, so the pane and the theme are worked out for
        // that layout. The earlier choice is removed too, or the sepia of one round would already
        // be selected in the next.
        nuvra::layout::setInterfaceIdiom(c.idiom);
        defaults.remove(QStringLiteral("selectedLightTheme"));
        nuvra::settings_screens::ThemeSettingViewController pane;
        pane.resize(520, 900);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        nuvra::settings_screens::ThemeTile* sepia = pane.palettesRow()->lightTiles()[2];
        // The tile is taken by position, so its name is checked first: a reordered palette list
        // fails here and not in the colour checks below.
        ASSERT_EQ(sepia->theme()->name(), QStringLiteral("sepia"));
        QTest::mouseClick(sepia, Qt::LeftButton);
        EXPECT_TRUE(sepia->isSelected());
        // The tile counts as selected in all three layouts, but on the desktop the choice changes
        // nothing that is drawn: the name stays that of desktopLight, while tablet and phone give
        // sepia.
        EXPECT_EQ(app::Theme::current(app::InterfaceStyle::Light)->name(), c.drawnWith);
        // On the desktop, whose windows keep their own palettes, the pane says so under the tiles.
        const QLabel* note = pane.palettesRow()->desktopNote();
        EXPECT_EQ(note->isVisible(), c.idiom == nuvra::layout::InterfaceIdiom::desktop);
        if (note->isVisible()) {
            EXPECT_TRUE(note->text().contains(QLatin1String("desktop"))) << note->text().toStdString();
            EXPECT_GE(note->geometry().top(), sepia->geometry().bottom()) << "under the tiles";
            EXPECT_LE(note->geometry().bottom(), pane.palettesRow()->height()) << "whole in its row";
        }
        EXPECT_EQ(pane.palette().color(QPalette::Window),
                  app::Theme::current(app::InterfaceStyle::Light)->secondaryBackground())
            << "the pane itself is drawn with it";
    }
    // The loop ends on the phone layout with sepia chosen. Both keys are removed first, then the
    // resolver is reloaded so that it no longer holds the old choice, and then the theme is
    // applied again. Without this the tests that follow would run in the phone layout.
    defaults.remove(QStringLiteral("interfaceIdiom"));
    defaults.remove(QStringLiteral("selectedLightTheme"));
    app::Theme::reloadResolver();
    app::Theme::apply();
    EXPECT_EQ(app::Theme::current(app::InterfaceStyle::Light)->name(), app::Theme::desktopLight()->name());
}

TEST_F(ScenesTest, WithoutAnyAccountTheSettingsWindowDoesNotOpen) {
    // Neither the current id nor the requested one belongs to a stored account. A main window
    // would fall back to sign-in here, but settings have nothing to show without an account, so
    // activate returns null and adds no scene.
    nuvra::platform::settings::setCurrentAccount(QStringLiteral("999"));
    EXPECT_EQ(
        sessions->activate(UserActivity{ActivityTypes::kSettings, {{ActivityKeys::kAccountId, QStringLiteral("998")}}}),
        nullptr);
    EXPECT_TRUE(sessions->scenes().isEmpty());
}

} // namespace
