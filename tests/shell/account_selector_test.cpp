// The account selector: opened from the sidebar's account header in a real main window, it lists
// every stored account and "Add account", closes before any of its actions runs, and its choices
// reach the window's accounts (switch, remove after asking, add through sign-in).
#include "platform/Settings.h"
#include "ShellFixture.h"

#include "app/SceneOpeners.h"
#include "app/UserActivity.h"
#include "model/ColumnType.h"
#include "shell/AppDelegate.h"
#include "shell/ResolveAccount.h"
#include "layout/AccountSelectorViewController.h"
#include "layout/AccountView.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "model/Column.h"
#include "model/Timelines.h"
#include "kit/RichTextView.h"
#include "kit/TableView.h"
#include "status/StatusTableViewCell.h"
#include "timeline_screens/TimelineView.h"
#include "timelines/TimelineController.h"
#include "timelines/TimelineWrite.h"
#include "layout/ExtendedSidebarViewController.h"
#include "model/StoreAccess.h"
#include "platform/UserDefaults.h"
#include "kit/Popover.h"
#include "kit/PopoverPresentation.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>

using namespace nuvra::api;

using namespace nuvra;
using namespace nuvra::shell;
using nuvra::layout::AccountSelectorView;
using nuvra::layout::AccountSelectorViewController;

namespace {

// Drives the account selector with real mouse and key events and checks what the window, the
// settings and the store hold afterwards. One service process and one store with three accounts
// serve the whole suite, while each test gets its own sessions and a main window that starts on
// the first account. Tests that go through the sidebar call openFromSidebar, act on the returned
// rows and then poll with waitFor, because closing, switching and asking finish in the event loop.
// Since the store outlives a test, the tests that change a name or the columns put them back at
// their end.
const QStringList kScreenNames{QStringLiteral("first_one"), QStringLiteral("second_one"), QStringLiteral("third_one")};

class AccountSelectorTest : public ::testing::Test {
protected:
    // Runs once for the suite. A failed launch returns before the store is opened and leaves
    // accounts empty, so SetUp has to check launched before it takes the first account.
    static void SetUpTestSuite() {
        home = shelltest::makeTemporaryHome();
        service = startServiceForClient();
        AppDelegate delegate;
        AppDelegate::Options options;
        options.storePath = QDir(home->path()).filePath(QStringLiteral("data/default.realm"));
        options.pluginPath = shelltest::pluginPath();
        launched = delegate.didFinishLaunching(options);
        if (!launched)
            return;
        const store::RealmRef realm = model::openStore();
        // The ids run 900, 901, 902 in the order of kScreenNames, so accounts[1] is second_one
        // with id 901. The first arg call fills %1 and the second fills both places of %2, which
        // makes the name and the screen name equal.
        for (int i = 0; i < kScreenNames.size(); ++i) {
            const JSON user = JSON::fromData(QStringLiteral(R"({"id_str": "%1", "name": "%2", "screen_name": "%2"})")
                                                 .arg(900 + i)
                                                 .arg(kScreenNames[i])
                                                 .toUtf8());
            accounts << model::Account::addToStore(
                *realm, *model::Account::fromJson(user, QStringLiteral("t"), QStringLiteral("s")));
        }
    }
    // Deletes in the reverse order of creation: the process goes first, then the QTemporaryDir,
    // which by default removes the directory that holds the store.
    static void TearDownTestSuite() {
        delete service;
        delete home;
    }
    void SetUp() override {
        ASSERT_TRUE(launched);
        // Must come before activate: a test that switched accounts leaves its choice in the
        // settings, and the new main window would open on that one. The last assertion here
        // confirms that the window took the first account.
        nuvra::platform::settings::setCurrentAccount(accounts.first().id());
        sessions = std::make_unique<SceneSessions>();
        scene = qobject_cast<MainSceneDelegate*>(sessions->activate(std::nullopt));
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->accountId(), accounts.first().id());
    }
    void TearDown() override {
        // The sessions go before the key is removed, so that whatever they store while closing is
        // removed too and the next test's activate finds no scenes to bring back.
        sessions.reset();
        nuvra::platform::UserDefaults::standard().remove(QString(SceneSessions::kSettingsKey));
    }

    // Clicks the sidebar's account header and returns the selector it opened.
    AccountSelectorViewController* openFromSidebar() {
        layout::ExtendedSidebarViewController* sidebar = nullptr;
        // The condition also assigns sidebar, so the pointer is ready once the wait succeeds.
        // Visibility is part of it because the header is about to be clicked. A timeout gives
        // null, which callers must check before they use the selector.
        if (!waitFor(
                [&] {
                    return (sidebar = scene->window()->findChild<layout::ExtendedSidebarViewController*>()) &&
                           sidebar->accountView()->isVisible();
                },
                10000))
            return nullptr;
        QTest::mouseClick(sidebar->accountView(), Qt::LeftButton);
        nuvra::kit::Popover* popover = nullptr;
        if (!waitFor(
                [&] { return (popover = scene->window()->findChild<nuvra::kit::Popover*>()) && popover->isVisible(); },
                5000))
            return nullptr;
        // The cast gives null if the popover holds another kind of content, so callers see one
        // failure value for all three ways this can go wrong.
        return qobject_cast<AccountSelectorViewController*>(popover->content());
    }

    // These are static because SetUpTestSuite fills them once for all tests; the members below
    // them are made anew for each test.
    static inline QTemporaryDir* home = nullptr;
    static inline ServiceProcess* service = nullptr;
    static inline bool launched = false;
    static inline QList<model::Account> accounts;
    std::unique_ptr<SceneSessions> sessions;
    // Comes from sessions and is not deleted here; it must not be used once TearDown has reset
    // them.
    MainSceneDelegate* scene = nullptr;
};

TEST_F(AccountSelectorTest, ListsEveryAccountAndSwitchesToTheClickedOne) {
    AccountSelectorViewController* selector = openFromSidebar();
    ASSERT_NE(selector, nullptr);
    const QList<AccountSelectorView*> rows = selector->rows();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->nameLabel()->text(), QStringLiteral("@") + kScreenNames[i]) << "the store's order, no space";
    EXPECT_EQ(selector->addAccountButton()->text(), QStringLiteral("Add account"));
    // Three rows of 56 and the button of 48 make 216. The heights are checked one by one below, so
    // a wrong row cannot be hidden by a wrong button.
    EXPECT_EQ(selector->sizeHint(), QSize(320, 3 * 56 + 48));
    EXPECT_EQ(rows[1]->height(), 56);
    EXPECT_EQ(selector->addAccountButton()->height(), 48);

    // A QPointer, since closing may delete the popover: it then turns null instead of dangling.
    // The check after the click therefore takes either a deleted or a hidden popover as closed.
    QPointer<QWidget> popover = scene->window()->findChild<nuvra::kit::Popover*>();
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(rows[1]->width() / 2, rows[1]->height() / 2));
    ASSERT_TRUE(waitFor([&] { return scene->accountId() == accounts[1].id(); }, 5000));
    EXPECT_TRUE(popover.isNull() || !popover->isVisible());
    // The switch must reach the stored setting as well as the window.
    EXPECT_EQ(nuvra::platform::settings::currentAccount(), accounts[1].id());
}

// The window's own account is the one marked, wherever it stands in the list, and the keys start
// on it: Return keeps the window on it, Tab goes on from there.
TEST_F(AccountSelectorTest, TheWindowsAccountIsMarkedAndTheKeysStartOnIt) {
    // The window starts on account 0, so the first pass switches from 0 to 1 and the second from 1
    // to 2. Row 0 is never the expected one, so a selector that simply marked its first row would
    // fail.
    for (const int current : {1, 2}) {
        SCOPED_TRACE(current);
        if (scene->accountId() != accounts[current].id()) {
            AccountSelectorViewController* selector = openFromSidebar();
            ASSERT_NE(selector, nullptr);
            QTest::mouseClick(selector->rows()[current], Qt::LeftButton, {},
                              selector->rows()[current]->rect().center());
            ASSERT_TRUE(waitFor([&] { return scene->accountId() == accounts[current].id(); }, 5000));
        }
        // Opened again because the click that switched the account also closed the selector; rows
        // from the earlier one must not be used here.
        AccountSelectorViewController* selector = openFromSidebar();
        ASSERT_NE(selector, nullptr);
        const QList<AccountSelectorView*> rows = selector->rows();
        ASSERT_EQ(rows.size(), 3);
        for (int i = 0; i < rows.size(); ++i) {
            // The row's own state and the visible mark are checked apart, so a row that knows it
            // is current but shows no mark is caught, and so is a mark on a wrong row.
            EXPECT_EQ(rows[i]->isCurrent(), i == current) << "row " << i;
            EXPECT_EQ(rows[i]->currentMark()->isVisible(), i == current) << "row " << i;
        }
        EXPECT_FALSE(rows[current]->currentMark()->pixmap().isNull()) << "the mark is drawn";
        // QRect::right() is left + width - 1, so a name that ends just before a mark at x 280 has
        // a right of 279.
        EXPECT_LE(rows[current]->nameLabel()->geometry().right(), rows[current]->currentMark()->x())
            << "the name stops before the mark";
        // Polled because focus may arrive only after the popover is shown. focusWidget() is null
        // when nothing has the focus, hence the "nothing" in the message.
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == rows[current]; }))
            << "the keys start on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "nothing");
        QPointer<QWidget> popover = scene->window()->findChild<nuvra::kit::Popover*>();
        QTest::keyClick(rows[current], Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return popover.isNull() || !popover->isVisible(); }, 5000));
        ASSERT_TRUE(waitForQueuedWork()); // the choice runs queued once the panel has gone: a switch would have begun
        EXPECT_EQ(scene->accountId(), accounts[current].id()) << "Return switched away from the window's account";
    }
}

// The main window's title is its account's name as stored now: an edit of the profile renames it.
TEST_F(AccountSelectorTest, TheWindowsTitleFollowsItsAccountsName) {
    ASSERT_TRUE(waitFor([&] { return scene->window()->windowTitle() == kScreenNames[0]; }));
    const store::RealmRef realm = model::openStore();
    // Looked up again in the realm opened here, so the write below changes the stored account by
    // its id. Only the name changes; the screen name, which the selector's rows show, stays.
    model::Account stored = model::Account::find(*realm, accounts[0].id());
    model::writeOrLog(*realm, "the account's new name", [&] { stored.setName(QStringLiteral("First Renamed")); });
    EXPECT_TRUE(waitFor([&] { return scene->window()->windowTitle() == QStringLiteral("First Renamed"); }))
        << scene->window()->windowTitle().toStdString();
    // Puts the old name back for the tests that share the store. The check above is an EXPECT
    // rather than an ASSERT, so this line runs even when the title did not follow.
    model::writeOrLog(*realm, "the account's name", [&] { stored.setName(kScreenNames[0]); });
}

// A switch shows the new account's own home rows; its other columns follow them, and the old
// account's content goes.
TEST_F(AccountSelectorTest, ASwitchShowsTheNewAccountsHomeRowsThenItsOtherColumns) {
    const QString text = QStringLiteral("A row of the second account's home");
    const QString accountId = accounts[1].id();
    const store::RealmRef realm = model::openStore();
    model::Account second = model::Account::find(*realm, accountId);
    // Gives the second account three columns before the switch; the count of 3 near the end of the
    // test comes from here.
    model::writeOrLog(*realm, "the second account's columns", [&] {
        for (const model::ColumnType::Kind kind :
             {model::ColumnType::Kind::hometimeline, model::ColumnType::Kind::mentions, model::ColumnType::Kind::likes})
            second.columns().append(model::Column::make(model::ColumnType::plain(kind)));
    });
    // Writes one status straight into the second account's home timeline, so the home column has a
    // row to show without a fetch. The author's id 901 is the account's own, as set in
    // SetUpTestSuite.
    timelines::writeFetchedStatuses(
        accountId,
        [accountId](store::Realm& realm) { return model::Timeline(model::HomeTimeline::find(realm, accountId)); },
        model::Status::fromJsonArray(
            JSON::fromData(
                QStringLiteral(R"([{"id_str": "7001", "full_text": "%1", "created_at": "Wed Dec 23 10:00:00 +0000 2026",
                                "user": {"id_str": "901", "name": "second_one", "screen_name": "second_one"}}])")
                    .arg(text)
                    .toUtf8()),
            accountId),
        timelines::Placement::bottom, QDateTime::currentDateTimeUtc(), false);
    // Waits until the first account's columns are in place, so that the pointer taken next is the
    // content that the switch has to replace.
    ASSERT_TRUE(waitFor([&] { return scene->window()->findChild<layout::DesktopColumnLayoutViewController*>(); }));
    // Turns null when that content is deleted, which is what the check on the old account's
    // content waits for.
    QPointer<QWidget> before = scene->window()->rootViewController();

    AccountSelectorViewController* selector = openFromSidebar();
    ASSERT_NE(selector, nullptr);
    QTest::mouseClick(selector->rows()[1], Qt::LeftButton, {},
                      QPoint(selector->rows()[1]->width() / 2, selector->rows()[1]->height() / 2));
    ASSERT_TRUE(waitFor([&] { return scene->accountId() == accountId; }, 5000));
    // Inside this test the name hides the suite's temporary directory of the same name.
    timeline_screens::TimelineView* home = nullptr;
    // Old and new views may both be in the window during the switch, so a view counts only if it
    // is visible, belongs to the second account and already has rows.
    ASSERT_TRUE(waitFor([&] {
        for (auto* view : scene->window()->findChildren<timeline_screens::TimelineView*>())
            if (view->isVisible() && view->account().id() == accountId && view->controller()->count() > 0)
                home = view;
        return home != nullptr;
    }));
    // A row in the controller is not yet a cell on screen: cellForRow gives null until the table
    // has made one, so this is a second wait.
    ASSERT_TRUE(waitFor([&] { return home->tableView()->cellForRow({0, 0}) != nullptr; }));
    auto* row = qobject_cast<status::StatusTableViewCell*>(home->tableView()->cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(row->text()->text(), text) << "the new account's home row";
    auto* strip = scene->window()->findChild<layout::DesktopColumnLayoutViewController*>();
    ASSERT_NE(strip, nullptr);
    // The home rows may appear while other columns are still held back. The wait ends when none is
    // left, and the three columns are then home, mentions and likes.
    EXPECT_TRUE(waitFor([&] { return strip->heldBackColumnCount() == 0; })) << "the other columns follow";
    EXPECT_EQ(strip->columns().size(), 3u);
    EXPECT_TRUE(waitFor([&] { return before.isNull(); })) << "the old account's content is kept";
    // Empties the second account's column list again, since the store is shared with the other
    // tests.
    model::writeOrLog(*realm, "the second account's columns",
                      [&] { store::List(second.columns().list()).removeAll(); });
}

TEST_F(AccountSelectorTest, RemovingClosesTheSelectorAndThenAsks) {
    AccountSelectorViewController* selector = openFromSidebar();
    ASSERT_NE(selector, nullptr);
    QPointer<QWidget> popover = scene->window()->findChild<nuvra::kit::Popover*>();
    // Row 2 is not the window's account, so the check that the window stays on account 0 tells a
    // question apart from a removal already made.
    QTest::mouseClick(selector->rows()[2]->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return scene->removalAlert() != nullptr; }, 5000));
    EXPECT_TRUE(popover.isNull() || !popover->isVisible()) << "the selector is gone before the alert";
    EXPECT_EQ(scene->removalAlert()->text(), QStringLiteral("Remove @third_one?"));
    EXPECT_EQ(scene->accountId(), accounts[0].id()) << "nothing changes before the answer";

    // Return takes the default, which for a destructive question is Cancel.
    QPointer<QMessageBox> alert = scene->removalAlert();
    ASSERT_NE(alert->defaultButton(), nullptr);
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Cancel"));
    const QAbstractButton* cancel = alert->defaultButton();
    // Set up before the key press so that it catches the signal. A dialog clicks its default
    // button on Return, and the spy tells which button that was, not merely that the alert closed.
    QSignalSpy clicked(alert.data(), &QMessageBox::buttonClicked);
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().first().value<QAbstractButton*>(), cancel) << "Return chose the destructive button";
}

TEST_F(AccountSelectorTest, AddAccountClosesTheSelectorAndStartsASignIn) {
    AccountSelectorViewController* selector = openFromSidebar();
    ASSERT_NE(selector, nullptr);
    // No sign-in may be running beforehand; otherwise the wait below would succeed without the
    // click having done anything.
    ASSERT_EQ(scene->twitterLogin(), nullptr);
    QTest::mouseClick(selector->addAccountButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return scene->twitterLogin() != nullptr; }, 5000));
    // Stricter than the other tests: by the time the sign-in exists the popover must no longer be
    // a child of the window at all, not just hidden.
    EXPECT_EQ(scene->window()->findChild<nuvra::kit::Popover*>(), nullptr);
    // Ends the sign-in so that none is still running when TearDown resets the sessions.
    scene->twitterLogin()->cancel();
}

// Every action waits for the panel to close; a delete action that is not set does nothing more.
TEST_F(AccountSelectorTest, ActionsRunOnlyOnceThePanelHasClosed) {
    // A plain widget instead of a main window: the selector is presented directly, so its callback
    // can be set or left out by the test.
    QWidget anchor;
    anchor.resize(900, 700);
    anchor.show();
    struct Case {
        const char* name;
        bool withDeleteAction;
    };
    for (const Case& c : {Case{"with a delete action", true}, Case{"without one", false}}) {
        auto* selector = new AccountSelectorViewController();
        QPointer<QWidget> panel = nuvra::kit::presentPopover(selector, &anchor, QRect(10, 10, 40, 20));
        // Gives the selector the panel that its actions must close, and so has to come before the
        // click.
        selector->setPresentation(panel);
        int deletes = 0;
        // Stays false unless the callback finds the panel still visible. The callback tests the
        // pointer first because the panel may already be deleted by then.
        bool openDuringAction = false;
        if (c.withDeleteAction)
            selector->onDeleteAccount = [&](const model::Account& account) {
                ++deletes;
                openDuringAction = panel && panel->isVisible();
                EXPECT_EQ(account.id(), accounts[0].id());
            };
        QTest::mouseClick(selector->rows()[0]->removeButton(), Qt::LeftButton);
        // Waits for the panel to be deleted, not only hidden. The count is read right after, so a
        // delete action that is set must have run exactly once by then.
        ASSERT_TRUE(waitFor([&] { return panel.isNull(); }, 5000)) << c.name;
        EXPECT_EQ(deletes, c.withDeleteAction ? 1 : 0) << c.name;
        EXPECT_FALSE(openDuringAction) << c.name;
    }
}

// Removing an account closes the windows that work for it (its column windows, its composer, its
// settings) without asking, and the next launch opens none of them; another account's stay.
TEST_F(AccountSelectorTest, RemovingAnAccountClosesItsWindowsAndKeepsNoneForTheNextLaunch) {
    const JSON user = JSON::fromData(R"({"id_str": "950", "name": "leaving_one", "screen_name": "leaving_one"})");
    const model::Account leaving = model::Account::addToStore(
        *model::openStore(), *model::Account::fromJson(user, QStringLiteral("t"), QStringLiteral("s")));
    // The openers below hand their activities to this handler, which opens each as a scene of this
    // test's sessions. It captures the fixture, so it is cleared as soon as the windows are open
    // and cannot outlive the test.
    app::setSceneActivationHandler([this](const app::UserActivity& activity) { sessions->activate(activity); });
    using Kind = model::ColumnType::Kind;
    app::SceneOpeners::openColumnWindow(leaving, model::ColumnType::plain(Kind::search));
    app::SceneOpeners::openColumnWindow(leaving, model::ColumnType::plain(Kind::bookmarks));
    app::SceneOpeners::openComposeWindow(leaving, {.text = QStringLiteral("half written")});
    app::SceneOpeners::openSettingsWindow(leaving);
    app::SceneOpeners::openColumnWindow(accounts.first(), model::ColumnType::plain(Kind::mentions));
    app::setSceneActivationHandler({});
    // One main window, four windows of the leaving account and one column of the first account
    // make six. The order matters below: index 0 is the main window, 1 to 4 are the leaving ones
    // and 5 is the one that stays.
    ASSERT_EQ(sessions->scenes().size(), 6);
    QList<QPointer<QWidget>> leavingWindows;
    for (int i = 1; i < 5; ++i)
        leavingWindows.append(sessions->scenes()[i]->window());
    const QPointer<QWidget> staying = sessions->scenes()[5]->window();
    // Counts the stored activities that carry the account's id; each comparison adds 0 or 1.
    const auto storedFor = [](const QString& accountId) {
        int count = 0;
        for (const app::UserActivity& activity : SceneSessions::storedActivities())
            count += activity.userInfo.value(app::ActivityKeys::kAccountId).toString() == accountId;
        return count;
    };
    ASSERT_EQ(storedFor(leaving.id()), 4);

    AccountSelectorViewController* selector = openFromSidebar();
    ASSERT_NE(selector, nullptr);
    // The three accounts of the suite plus the new one, which was added last and so stands in row
    // 3.
    ASSERT_EQ(selector->rows().size(), 4);
    QTest::mouseClick(selector->rows()[3]->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return scene->removalAlert() != nullptr; }, 5000));
    // Found by its text because the alert also has Cancel, its default button, which must not be
    // taken here.
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : scene->removalAlert()->buttons())
        if (button->text() == QLatin1String("Remove account"))
            remove = button;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);

    // There is no wait after the click: the windows must be closed by the time it returns.
    // Deleting them may still be pending, so hidden is enough at this point.
    for (const QPointer<QWidget>& window : leavingWindows)
        EXPECT_TRUE(window.isNull() || !window->isVisible()) << window->windowTitle().toStdString();
    // Objects passed to deleteLater normally go when control returns to an event loop, which a
    // test body does not do by itself. Sending the deferred deletes here makes the null checks
    // below meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& window : leavingWindows)
        EXPECT_TRUE(window.isNull()) << "the window goes with its scene";
    EXPECT_EQ(sessions->scenes().size(), 2) << "the main window and the other account's column";
    ASSERT_FALSE(staying.isNull());
    EXPECT_TRUE(staying->isVisible());
    EXPECT_EQ(storedFor(leaving.id()), 0);
    // The two are the main window and the mentions column, so the removal took away the leaving
    // account's four activities and no others.
    EXPECT_EQ(storedFor(accounts.first().id()), 2);
}

} // namespace
