// Every screen of the application, opened in the real application against the local service and
// signed in through the real flow, read as a screen reader and a keyboard user find it: each
// visible control has an accessible name and a control's role, and the Tab key reaches it. Qt's
// accessibility is on, as a screen reader turns it on, and every change a widget announces on the
// way must be well formed.
#include "AccessibilityAudit.h"
#include "LaunchedShellTest.h"
#include "support/ActiveAccessibility.h"

#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "detail/LoadStatusDetailView.h"
#include "kit/ActivityIndicator.h"
#include "kit/NavigationStack.h"
#include "kit/Popover.h"
#include "kit/PopupTransitionDelegate.h"
#include "layout/AccountSelectorViewController.h"
#include "layout/AccountView.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/ColumnsEditorViewController.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/ExtendedSidebarViewController.h"
#include "layout/NavigationHost.h"
#include "media/ImageGalleryViewController.h"
#include "media/VideoViewController.h"
#include "messages/ConversationViewController.h"
#include "messages/MessagesView.h"
#include "model/AccountRows.h"
#include "model/StoreAccess.h"
#include "model/Timelines.h"
#include "shell/ComposeSceneDelegate.h"
#include "shell/LoginViewController.h"
#include "shell/SettingsSceneDelegate.h"
#include "status/AvatarView.h"
#include "timeline_screens/TimelineView.h"
#include "timelines/PersistedTimelineController.h"
#include "users/EditListViewController.h"
#include "users/EditProfileViewController.h"
#include "users/LoadUserProfileView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <algorithm>

using namespace nuvra;
using namespace nuvra::shell;

namespace {

// The suite drives one in-process application through its own windows and checks what each screen
// tells a screen reader. Its cases share that application, so the first leaves it signed out for
// the next, and the later ones sign in only if it still shows the welcome screen. Each screen
// takes the same path: open it, let its loading settle, then pass the widget to expectNoFindings,
// which gathers what the audit helpers report and fails with the screen's name. Scenes opened on
// the way are told apart by comparing the session list with a copy taken beforehand, and are
// closed again so that the next screen starts from the home column.
const QString kDemoId = QStringLiteral("1000000001");

class AccessibilityTest : public shelltest::LaunchedShellTest {
protected:
    // This static function hides the base class's one instead of overriding it, so the base
    // version has to be called by name or nothing would be launched. Accessibility is turned on
    // first so that it is already active while the application builds its widgets.
    static void SetUpTestSuite() {
        testsupport::activateAccessibility();
        LaunchedShellTest::SetUpTestSuite();
    }

    // Runs before each case, and a failed ASSERT here keeps the case's body from running. The
    // scene is looked up afresh each time, with the empty check first because first() needs a list
    // that is not empty.
    void SetUp() override {
        ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString();
        ASSERT_TRUE(launched);
        scene = shell->sessions().mainScenes().isEmpty() ? nullptr : shell->sessions().mainScenes().first();
        ASSERT_NE(scene, nullptr);
    }

    // Can be called whether or not an earlier case signed in: the button is clicked only while the
    // welcome screen shows, and after that it is enough that the scene has an account id.
    static bool signIn(MainSceneDelegate* scene) { return shelltest::signInThroughWelcomeScreen(scene); }

    // Not owned by the fixture; the session list of the shared application supplies it in SetUp.
    MainSceneDelegate* scene = nullptr;
};

// Waits until the screen has what it asked for: the work queued by its opening has run and no
// spinner in it turns (each screen shows one while it loads from the service).
bool loaded(QWidget* root) {
    // Has to come before the poll: a spinner that queued work has yet to start would not be seen,
    // and the screen would count as loaded at once.
    waitForQueuedWork();
    return waitFor(
        [root] {
            // The spinners are looked up again at each poll, because a screen may add or remove
            // them while it fills. A screen without a spinner counts as loaded, and so does one
            // whose turning spinner is hidden.
            const QList<kit::ActivityIndicator*> spinners = root->findChildren<kit::ActivityIndicator*>();
            return std::none_of(spinners.begin(), spinners.end(), [](const kit::ActivityIndicator* spinner) {
                return spinner->isAnimating() && spinner->isVisible();
            });
        },
        10000);
}

// Screens whose Tab order is checked against their reading order too.
enum class Order { unchecked, reading };

// The ASSERT on a null root returns from this function only, so a screen that did not open is
// recorded as a failure and the caller's loop still goes on to the next one.
void expectNoFindings(const char* screen, QWidget* root, Order order = Order::unchecked) {
    ASSERT_NE(root, nullptr) << screen << " did not open";
    // Filled in by audit through the pointer. It is checked below because a blank screen would
    // give no findings and would otherwise pass.
    int controls = 0;
    QStringList findings = a11ytest::audit(root, &controls) + a11ytest::unnamedPictures(root) +
                           a11ytest::unnamedNodes(root) + a11ytest::pressWithoutFocus(root) +
                           a11ytest::unnamedParts(root) + a11ytest::unnamedFillers(root) + a11ytest::emptyTexts(root);
    // The root may be just a column inside a window, while activation belongs to the whole window,
    // so it is the enclosing window that is activated.
    QWidget* window = root->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Focus is drawn and moved properly only in the active window, so these checks wait for it. If
    // the window does not become active, that is added as a finding, so the screen fails instead
    // of passing with the focus checks left out.
    if (waitFor([&] { return window->isActiveWindow(); }, 3000))
        findings += a11ytest::undrawnFocus(root) +
                    (order == Order::reading ? a11ytest::tabAgainstReading(root) : QStringList());
    else
        findings << QStringLiteral("the window does not take the keyboard");
    // Both checks are EXPECTs, so a screen reports a missing control and its findings together,
    // and the walk continues.
    EXPECT_GT(controls, 0) << screen << " shows no control";
    EXPECT_TRUE(findings.isEmpty()) << screen << ":\n  " << findings.join(QStringLiteral("\n  ")).toStdString();
}

// The first scene of the kind opened after the test began, or none.
template <class Scene>
Scene* newScene(ShellApplication* shell, const QList<SceneDelegate*>& before) {
    // Scenes are compared by pointer with the earlier list. A new scene of another kind gives null
    // from qobject_cast and is passed over.
    for (SceneDelegate* candidate : shell->sessions().scenes())
        if (!before.contains(candidate))
            if (auto* found = qobject_cast<Scene*>(candidate))
                return found;
    return nullptr;
}

// Asks each newer scene's window to close, then waits on the number of scenes, not on which ones
// remain. With 1 scene before and 2 opened since, it waits for the count to drop from 3 to 1. A
// window that stays open, for instance to ask about unsaved work, uses up the whole wait.
void closeScenesOpenedSince(ShellApplication* shell, const QList<SceneDelegate*>& before) {
    for (SceneDelegate* candidate : shell->sessions().scenes())
        if (!before.contains(candidate) && candidate->window())
            candidate->window()->close();
    waitFor([&] { return shell->sessions().scenes().size() <= before.size(); }, 5000);
}

// Has to run before any case that signs in, since the application is shared and the welcome screen
// does not come back by itself. GoogleTest runs the cases of a suite in the order they are defined
// unless told otherwise, so this one stays first.
TEST_F(AccessibilityTest, TheWelcomeScreenNamesItsControlsAndTabReachesThem) {
    ASSERT_TRUE(scene->showsSignIn()) << "a fresh home starts at the welcome screen";
    auto* login = qobject_cast<LoginViewController*>(scene->window()->rootViewController());
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(waitFor([&] { return login->signInButton()->isVisible(); }));
    expectNoFindings("welcome", scene->window());
}

TEST_F(AccessibilityTest, EveryScreenNamesItsControlsAndTabReachesThem) {
    ASSERT_TRUE(signIn(scene));
    DesktopWindow* window = scene->window();
    timeline_screens::TimelineView* home = nullptr;
    // Each poll looks the column up again and stores it in home, and the order of the && keeps a
    // null home from being used. At least one status is needed because statusAt(0) is read below.
    ASSERT_TRUE(waitFor([&] {
        return (home = homeColumn(window)) && home->controller()->count() > 0 && home->isVisible() &&
               !home->loadingView()->isVisible();
    }));
    kit::NavigationStack* column = nullptr;
    layout::NavigationHost* host = nullptr;
    // Climbs from the timeline to the top of the widget tree and keeps the nearest ancestor of
    // each kind: the stack that screens are pushed on, and the host whose show and edit calls open
    // them.
    for (QWidget* parent = home->parentWidget(); parent; parent = parent->parentWidget()) {
        if (!column)
            column = qobject_cast<kit::NavigationStack*>(parent);
        if (!host)
            host = dynamic_cast<layout::NavigationHost*>(parent);
    }
    ASSERT_NE(column, nullptr);
    ASSERT_NE(host, nullptr);
    const model::Account account = scene->account();
    const model::Status top = home->controller()->statusAt(0).shownStatus();
    // A status by someone else that mentions others: its reply has recipients to choose.
    model::Status mentioning;
    // Stops at the first match. If no row qualifies, mentioning stays null, the opener of "compose
    // recipients" returns null, and that screen is reported as not opened.
    for (int i = 0; i < home->controller()->count() && mentioning.isNull(); ++i) {
        const model::Status shown = home->controller()->statusAt(i).shownStatus();
        if (shown.user().id() != kDemoId && shown.userMentionEntities().count() > 0)
            mentioning = shown;
    }

    // What the rows of the home timeline hold: pictures and a video.
    QList<model::MediaEntity> pictures;
    std::optional<model::MediaEntity> video;
    for (int i = 0; i < home->controller()->count(); ++i) {
        const auto media = home->controller()->statusAt(i).shownStatus().mediaEntities();
        QList<model::MediaEntity> photos;
        for (const model::MediaEntity& entity : media) {
            if (entity.type() == model::MediaEntity::Type::photo)
                photos << entity;
            else if (!video && entity.type() == model::MediaEntity::Type::video)
                video = entity;
        }
        // Takes the photos of the first status that has at least two, so the pager has something
        // to page through. With rows of 1, 3 and 2 photos, the row of 3 is kept. The list stays
        // empty if no row has two.
        if (pictures.size() < 2 && photos.size() >= 2)
            pictures = photos;
    }

    model::TwitterList list;
    // Signing in does not mean the lists are stored yet, so the store is polled until the account
    // has one. This has to finish before the table of screens is built, because ofList(list) is
    // evaluated there and not when the column opens.
    ASSERT_TRUE(waitFor([&] {
        const store::RealmRef realm = model::openStore();
        const model::AccountLists lists = model::AccountLists::getOrCreate(*realm, kDemoId);
        if (lists.lists().count() == 0)
            return false;
        list = lists.lists().at(0);
        return true;
    })) << "the account's lists are not stored";

    // Wraps an action into an opener that runs only when the walk calls it. The action is captured
    // by value because the parameter is gone once onColumn returns; the rest is captured by
    // reference and lives as long as the test body.
    const auto onColumn = [&](auto open) {
        return [&, open]() -> QWidget* {
            open();
            // Arrival is recognised by the top screen no longer being home, so this relies on the
            // walk having popped the column back to home beforehand. If an earlier screen were
            // still on top, the condition would hold at once.
            waitFor([&] { return column->topScreen() != home && !column->isTransitioning(); }, 10000);
            loaded(column);
            return column;
        };
    };
    const auto columnOfKind = [&](model::ColumnType type) {
        // The type is copied into the action because it is a parameter of this lambda, which has
        // returned by the time the column is opened.
        return onColumn(
            [&, type] { host->push(layout::makeColumnViewController(*host, type, std::nullopt, account)); });
    };
    // Gives the window of the first scene missing from the earlier list, or null while there is
    // none, so it can be polled by presented.
    const auto topWindow = [&](const QList<SceneDelegate*>& before) -> QWidget* {
        for (SceneDelegate* candidate : shell->sessions().scenes())
            if (!before.contains(candidate) && candidate->window())
                return candidate->window();
        return nullptr;
    };
    // Polls find until it gives a visible widget, then lets that widget load. If nothing is ever
    // found the result is null, which expectNoFindings reports as a screen that did not open.
    const auto presented = [&](auto find) -> QWidget* {
        QWidget* found = nullptr;
        waitFor([&] { return (found = find()) && found->isVisible(); }, 10000);
        if (found)
            loaded(found);
        return found;
    };

    // One row of the walk: open brings the screen up and returns the widget to audit, or null if
    // it could not be opened.
    struct Screen {
        const char* name;
        std::function<QWidget*()> open;
        Order order = Order::unchecked;
    };
    // The openers capture this by reference, so it is declared ahead of the table. It is empty
    // while the table is built and is filled again just before each opener runs.
    QList<SceneDelegate*> before;
    const QList<Screen> screens = {
        {"main window",
         [&]() -> QWidget* {
             // This screen needs no opening, as the signed-in window is already there; it only has
             // to finish loading.
             loaded(window);
             return window;
         },
         Order::reading},
        {"mentions column", columnOfKind(model::ColumnType::plain(model::ColumnType::Kind::mentions))},
        {"likes column", columnOfKind(model::ColumnType::plain(model::ColumnType::Kind::likes))},
        {"search column", columnOfKind(model::ColumnType::plain(model::ColumnType::Kind::search))},
        {"profile column", columnOfKind(model::ColumnType::plain(model::ColumnType::Kind::profile))},
        {"filters column", columnOfKind(model::ColumnType::plain(model::ColumnType::Kind::filters))},
        {"bookmarks column", columnOfKind(model::ColumnType::plain(model::ColumnType::Kind::bookmarks))},
        {"messages column", columnOfKind(model::ColumnType::plain(model::ColumnType::Kind::messages))},
        {"media column", columnOfKind(model::ColumnType::ofMediaTimeline(model::MediaTimeline::homeTimeline()))},
        {"list column", columnOfKind(model::ColumnType::ofList(list))},
        {"status detail", onColumn([&] { host->showStatus(top); }), Order::reading},
        {"thread", onColumn([&] { host->showThread(top); })},
        {"own profile", onColumn([&] { host->showUser(account.screenName()); }), Order::reading},
        {"other profile", onColumn([&] { host->showUser(QStringLiteral("ada_lovelace")); }), Order::reading},
        {"followers", onColumn([&] { host->showFollowers(top.user()); })},
        {"list members", onColumn([&] { host->showMembers(list); })},
        {"retweeters", onColumn([&] { host->showRetweeters(top); })},
        {"user tweets", onColumn([&] { host->showTweets(top.user()); })},
        {"search results", onColumn([&] { host->showSearch(QStringLiteral("nuvra")); })},
        {"conversation", onColumn([&] { host->showConversation(top.user()); })},
        {"edit list",
         [&]() -> QWidget* {
             host->editList(list);
             return presented([&]() -> QWidget* {
                 // findChildren follows parentage and not window borders, so it also reaches a
                 // form inside a dialog that belongs to the main window. The form's own window()
                 // is what gets audited, together with any buttons around the form.
                 const auto forms = window->findChildren<users::EditListViewController*>();
                 return forms.isEmpty() ? nullptr : forms.first()->window();
             });
         }},
        {"edit profile",
         [&]() -> QWidget* {
             host->editProfile();
             return presented([&]() -> QWidget* {
                 const auto forms = window->findChildren<users::EditProfileViewController*>();
                 return forms.isEmpty() ? nullptr : forms.first()->window();
             });
         }},
        {"account selector",
         [&]() -> QWidget* {
             auto* sidebar = window->findChild<layout::ExtendedSidebarViewController*>();
             if (!sidebar)
                 return nullptr;
             QTest::mouseClick(sidebar->accountView(), Qt::LeftButton);
             // Takes whichever popover it finds under the main window, which is why the walk
             // closes the popovers after every screen.
             return presented([&]() -> QWidget* { return window->findChild<kit::Popover*>(); });
         }},
        {"compose window",
         [&]() -> QWidget* {
             host->compose(account);
             return presented([&] { return topWindow(before); });
         },
         Order::reading},
        {"compose recipients",
         [&]() -> QWidget* {
             if (mentioning.isNull())
                 return nullptr;
             host->reply(mentioning);
             // The scene is looked up without waiting, so it has to exist as soon as reply
             // returns; only the composer inside it is waited for. The other compose openers below
             // work the same way.
             auto* compose = newScene<ComposeSceneDelegate>(shell, before);
             if (!compose || !waitFor([&] { return compose->composer() && compose->composer()->isVisible(); }))
                 return nullptr;
             compose->composer()->showRecipients();
             return presented(
                 [&]() -> QWidget* { return compose->composer()->popupTransitionDelegate()->presenter(); });
         }},
        {"compose GIF search",
         [&]() -> QWidget* {
             host->compose(account);
             auto* compose = newScene<ComposeSceneDelegate>(shell, before);
             if (!compose || !waitFor([&] { return compose->composer() && compose->composer()->isVisible(); }))
                 return nullptr;
             compose->composer()->showGifSearch();
             // The sheet is found by its object name among the compose window's children, so this
             // string has to match the name set on the dialog. The picture and drafts sheets are
             // found likewise.
             return presented([&] { return compose->window()->findChild<QDialog*>(QStringLiteral("gifSheet")); });
         }},
        {"compose picture picker",
         [&]() -> QWidget* {
             // Two small pictures are written to the user's pictures folder before the picker
             // opens, so that they are already there when it looks.
             const QDir pictures(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
             QDir().mkpath(pictures.path());
             for (const QString& name : {QStringLiteral("walk-one.png"), QStringLiteral("walk-two.png")}) {
                 QImage picture(48, 32, QImage::Format_RGB32);
                 picture.fill(Qt::darkCyan);
                 picture.save(pictures.filePath(name));
             }
             host->compose(account);
             auto* compose = newScene<ComposeSceneDelegate>(shell, before);
             if (!compose || !waitFor([&] { return compose->composer() && compose->composer()->isVisible(); }))
                 return nullptr;
             compose->composer()->showPicturePicker();
             return presented([&] { return compose->window()->findChild<QDialog*>(QStringLiteral("pictureSheet")); });
         }},
        {"compose with attachments",
         [&]() -> QWidget* {
             host->compose(account);
             auto* compose = newScene<ComposeSceneDelegate>(shell, before);
             if (!compose || !waitFor([&] { return compose->composer() && compose->composer()->isVisible(); }))
                 return nullptr;
             const QString folder = QDir::temp().filePath(QStringLiteral("nuvra-walk-attachments"));
             QDir().mkpath(folder);
             for (const QString& name : {QStringLiteral("first.png"), QStringLiteral("second.png")}) {
                 QImage picture(48, 32, QImage::Format_RGB32);
                 picture.fill(Qt::darkMagenta);
                 picture.save(QDir(folder).filePath(name));
                 compose->composer()->addPickedFile(QDir(folder).filePath(name));
             }
             // Both files must have been taken before the window is audited; otherwise the screen
             // would be checked without the controls that come with attachments. Returning null
             // makes that a failure.
             if (compose->composer()->attachments().size() != 2)
                 return nullptr;
             return presented([&] { return compose->window(); });
         },
         Order::reading},
        {"compose drafts",
         [&]() -> QWidget* {
             host->compose(account);
             auto* compose = newScene<ComposeSceneDelegate>(shell, before);
             if (!compose || !waitFor([&] { return compose->composer() && compose->composer()->isVisible(); }))
                 return nullptr;
             compose->composer()->showDrafts();
             return presented([&] { return compose->window()->findChild<QDialog*>(QStringLiteral("draftsSheet")); });
         }},
        {"picture pager",
         [&]() -> QWidget* {
             if (pictures.isEmpty())
                 return nullptr;
             host->showImages(pictures, 0);
             return presented([&] { return topWindow(before); });
         }},
        {"video player",
         [&]() -> QWidget* {
             if (!video)
                 return nullptr;
             host->showMedia(*video);
             return presented([&] { return topWindow(before); });
         }},
    };
    for (const Screen& screen : screens) {
        // Taken before open() is called, since the openers and the cleanup below both treat any
        // scene missing from this list as belonging to the current screen.
        before = shell->sessions().scenes();
        expectNoFindings(screen.name, screen.open(), screen.order);
        // Back to the home column alone in its window.
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        // Popovers are closed separately, by looking under the main window, in case one is not the
        // application's active popup.
        for (auto* popover : window->findChildren<kit::Popover*>())
            popover->close();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        // Nothing left to keep: a composer closes without asking.
        for (SceneDelegate* opened : shell->sessions().scenes())
            if (auto* compose = qobject_cast<ComposeSceneDelegate*>(opened);
                compose && !before.contains(opened) && compose->composer())
                compose->composer()->removeAllAttachments();
        // Comes after the dialogs are dismissed and the attachments removed, so that neither holds
        // a compose window open.
        closeScenesOpenedSince(shell, before);
        column->popToRoot(false);
        // The next column opener depends on this state: home on top and no transition under way.
        waitFor([&] { return column->topScreen() == home && !column->isTransitioning(); }, 5000);
    }
}

// What a screen reader says of the controls that show only a number or a picture: the words
// the number stands for, whose picture it is, and what a scroll bar scrolls.
TEST_F(AccessibilityTest, ControlsThatShowANumberOrAPictureSayWhatItIs) {
    ASSERT_TRUE(signIn(scene));
    DesktopWindow* window = scene->window();
    timeline_screens::TimelineView* home = nullptr;
    ASSERT_TRUE(waitFor([&] { return (home = homeColumn(window)) && home->isVisible(); }));
    // Asks Qt's accessibility layer for the name, as a screen reader would. A null widget or one
    // without an interface gives "(none)", so the comparison fails with readable text and the
    // callers need no null check of their own.
    const auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        return face ? face->text(QAccessible::Name).toStdString() : std::string("(none)");
    };
    // The count is set by hand so that the wording does not depend on what the service sends: 4
    // checks the plural and 1 the singular. It then goes back to 0, as the window is shared with
    // the cases that follow.
    home->unreadCounter()->setCount(4);
    EXPECT_EQ(nameOf(home->unreadCounter()), "4 new tweets");
    home->unreadCounter()->setCount(1);
    EXPECT_EQ(nameOf(home->unreadCounter()), "1 new tweet");
    home->unreadCounter()->setCount(0);

    auto* sidebar = window->findChild<layout::ExtendedSidebarViewController*>();
    ASSERT_NE(sidebar, nullptr);
    auto* avatar = sidebar->accountView()->findChild<status::AvatarView*>();
    EXPECT_EQ(nameOf(avatar), "Picture of " + scene->account().name().toStdString());

    auto* strip = window->findChild<layout::DesktopColumnLayoutViewController*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(nameOf(strip->scrollView()->horizontalScrollBar()), "Columns");

    // Copied before compose is called, so that newScene can pick out the compose scene and the
    // cleanup at the end closes only what this case opened.
    const QList<SceneDelegate*> before = shell->sessions().scenes();
    layout::NavigationHost* host = nullptr;
    for (QWidget* parent = home->parentWidget(); parent && !host; parent = parent->parentWidget())
        host = dynamic_cast<layout::NavigationHost*>(parent);
    ASSERT_NE(host, nullptr);
    host->compose(scene->account());
    auto* compose = newScene<ComposeSceneDelegate>(shell, before);
    ASSERT_TRUE(compose && waitFor([&] { return compose->composer() && compose->composer()->isVisible(); }));
    compose_screens::ComposeViewController* composer = compose->composer();
    QTest::keyClicks(composer->composeField(), QStringLiteral("Hello"));
    QWidget* counter = nullptr;
    // The counter is recognised by the number it shows: "Hello" takes 5 characters from a limit of
    // 280, which leaves 275. A change to the typed text or to the limit has to be carried over to
    // this number and to the expected name.
    for (auto* button : composer->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("275"))
            counter = button;
    ASSERT_NE(counter, nullptr) << "no counter shows 275";
    EXPECT_EQ(nameOf(counter), "275 characters left");
    composer->composeField()->clear(); // nothing to keep: the window closes without asking
    closeScenesOpenedSince(shell, before);
}

// The settings window: every pane, and the columns editor it opens.
TEST_F(AccessibilityTest, EverySettingsPaneNamesItsControlsAndTabReachesThem) {
    ASSERT_TRUE(signIn(scene));
    DesktopWindow* window = scene->window();
    // The shortcut below is a key press sent to this window, and Qt matches window shortcuts only
    // in the active window, so activation has to succeed first.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }, 3000));
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    // Expects the settings scene to be the newest in the list as soon as the key press returns. If
    // the shortcut opened nothing, the last scene is of another kind, the cast gives null and the
    // next line stops the case.
    auto* settings = qobject_cast<SettingsSceneDelegate*>(shell->sessions().scenes().last());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(waitFor([&] { return settings->window()->isVisible(); }));
    const QStringList panes = SettingsSceneDelegate::paneTitles();
    // The position of a title is also the index that showPane takes, so the title names the pane
    // being audited in any failure.
    for (int i = 0; i < panes.size(); ++i) {
        settings->showPane(i);
        loaded(settings->window());
        expectNoFindings(qPrintable(QStringLiteral("settings pane ") + panes[i]), settings->window());
    }
    // The editor appears within the settings window, so it is looked for there, and the audit
    // covers that whole window again with the editor open.
    settings->presentColumnsEditor(scene->account());
    ASSERT_TRUE(waitFor([&] {
        auto* editor = settings->window()->findChild<layout::ColumnsEditorViewController*>();
        return editor && editor->isVisible();
    }));
    loaded(settings->window());
    expectNoFindings("columns editor", settings->window());
    settings->window()->close();
}

} // namespace
