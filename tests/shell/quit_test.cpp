// The application's end, in-process against the local service and inside its own event loop, as the
// user meets it: Quit asks each composer with something written before any window goes, Cancel
// leaves every window as it was, and "Save draft" or "Discard" then quits; a tweet sent from a
// composer whose main window was closed first reaches the service (or, refused, the drafts) before
// the application ends with its last window, and so does one on its way at the Quit.
#include "LaunchedShellTest.h"
#include "model/Announcements.h"

#include "app/EventAlertView.h"
#include "app/SceneOpeners.h"
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "model/Account.h"
#include "model/StoreAccess.h"
#include "platform/BackgroundTasks.h"
#include "platform/NotificationCenter.h"
#include "shell/ComposeSceneDelegate.h"
#include "shell/LoginViewController.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace nuvra;
using namespace nuvra::app;
using namespace nuvra::shell;

namespace {

const QString kDemoId = QStringLiteral("1000000001");

class QuitTest : public shelltest::LaunchedShellTest {
protected:
    // Each case ends with the application's end; the next one launches it again on the same home.
    static void SetUpTestSuite() { startService(); }
    void SetUp() override {
        ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString();
        ASSERT_TRUE(service->clearFaults());
        launch();
        ASSERT_TRUE(launched);
    }
    void TearDown() override { end(); }

    static void end() {
        waitForQueuedWork(); // not an outcome: the quit's posted work ends before the shell goes
        delete shell;
        shell = nullptr;
    }

    // Runs the application's event loop as the program does, the steps inside it; answers the
    // loop's exit code. The guard only keeps a broken quit from hanging the run.
    static int runEventLoop(const std::function<void()>& steps) {
        QTimer::singleShot(0, &shell->sessions(), steps);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(60000);
        const int code = QCoreApplication::exec();
        guard.stop();
        return code;
    }

    // The first main window, signed in to the demo account through the welcome screen if needed.
    static MainSceneDelegate* signedInMainScene() {
        const QList<MainSceneDelegate*> mains = shell->sessions().mainScenes();
        MainSceneDelegate* scene = mains.isEmpty() ? nullptr : mains.first();
        if (!scene || !shelltest::signInThroughWelcomeScreen(scene))
            return nullptr;
        return scene->accountId() == kDemoId ? scene : nullptr;
    }

    static bool activate(QWidget* window) {
        window->raise();
        QApplication::setActiveWindow(window);
        return waitFor([&] { return window->isActiveWindow(); }, 5000);
    }

    // Ctrl+N in the main window, then the text typed in the composer it opens.
    static compose_screens::ComposeViewController* composeIn(MainSceneDelegate* scene, const QString& text) {
        if (!activate(scene->window()))
            return nullptr;
        QTest::keyClick(scene->window(), Qt::Key_N, Qt::ControlModifier);
        ComposeSceneDelegate* compose = nullptr;
        for (SceneDelegate* open : shell->sessions().scenes())
            if (auto* found = qobject_cast<ComposeSceneDelegate*>(open))
                compose = found;
        if (!compose || !compose->composer() || !activate(compose->window()))
            return nullptr;
        QTest::keyClicks(compose->composer()->composeField(), text);
        return compose->composer();
    }

    // "Save Draft?" of that composer once it shows.
    static QMessageBox* saveDraftQuestion(compose_screens::ComposeViewController* composer) {
        QMessageBox* box = nullptr;
        waitFor(
            [&] {
                box = composer->findChild<QMessageBox*>();
                return box && box->isVisible();
            },
            10000);
        return box && box->isVisible() ? box : nullptr;
    }

    static void choose(QMessageBox* box, const QString& title) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == title) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    // The window's File → Quit, the command its Ctrl+Q gives on the desktop.
    static void pressQuit(QMainWindow* window) {
        for (QAction* menu : window->menuBar()->actions())
            if (menu->menu() && menu->text() == QLatin1String("File"))
                for (QAction* action : menu->menu()->actions())
                    if (action->text() == QLatin1String("Quit")) {
                        action->trigger();
                        return;
                    }
        ADD_FAILURE() << "no File → Quit";
    }

    static int storedDrafts(const QString& text) {
        store::RealmRef store = model::openStore();
        store->refresh();
        return int(store->objects(QStringLiteral("StatusUpdateDraft"))
                       .filter(QStringLiteral("accountId == %@ AND text == %@"), {kDemoId, text})
                       .count());
    }

    static bool storesAComposer() {
        for (const UserActivity& activity : SceneSessions::storedActivities())
            if (activity.activityType == ActivityTypes::kCompose)
                return true;
        return false;
    }

    static int postsReceived(const QString& text) {
        int found = 0;
        for (const QJsonValue& request : service->requests()) {
            const QJsonObject seen = request.toObject();
            if (seen.value(QStringLiteral("path")).toString() == QLatin1String("/1.1/statuses/update.json") &&
                seen.value(QStringLiteral("form")).toObject().value(QStringLiteral("status")).toString() == text)
                ++found;
        }
        return found;
    }
};

// Ctrl+Q with a composer holding text: "Save Draft?" comes with the main window and the composer
// still open; Cancel leaves both as they were; at the next Ctrl+Q, "Save draft" (or "Discard") is
// all the quit needs.
TEST_F(QuitTest, QuitAsksBeforeAnyWindowGoesAndCancelLeavesEverythingAsItWas) {
    struct Answer {
        QString button;
        int draftsKept;
    };
    for (const Answer& answer : {Answer{QStringLiteral("Save draft"), 1}, Answer{QStringLiteral("Discard"), 0}}) {
        SCOPED_TRACE(answer.button.toStdString());
        if (!shell) {
            launch();
            ASSERT_TRUE(launched);
        }
        MainSceneDelegate* scene = signedInMainScene();
        ASSERT_NE(scene, nullptr);
        const QString typed = QStringLiteral("Asked before the quit, then %1").arg(answer.button);
        bool cancelled = false;
        const int code = runEventLoop([&] {
            compose_screens::ComposeViewController* composer = composeIn(scene, typed);
            if (!composer)
                return QCoreApplication::exit(3);
            const QPointer<QWidget> composeWindow = composer->window();
            const qsizetype open = shell->sessions().scenes().size();

            pressQuit(scene->window());
            QMessageBox* question = saveDraftQuestion(composer);
            EXPECT_NE(question, nullptr) << "Quit did not ask";
            EXPECT_TRUE(scene->window()->isVisible()) << "the main window went before the question";
            EXPECT_TRUE(composeWindow && composeWindow->isVisible());
            if (!question)
                return QCoreApplication::exit(4);
            choose(question, QStringLiteral("Cancel"));
            waitForQueuedWork(); // a quit that went on would be queued
            EXPECT_TRUE(scene->window()->isVisible()) << "Cancel left no main window";
            EXPECT_TRUE(composeWindow && composeWindow->isVisible());
            EXPECT_EQ(shell->sessions().scenes().size(), open);
            EXPECT_EQ(composer->text(), typed);
            cancelled = true;

            pressQuit(scene->window());
            question = saveDraftQuestion(composer);
            if (!question)
                return QCoreApplication::exit(5);
            choose(question, answer.button);
        });
        EXPECT_TRUE(cancelled);
        ASSERT_EQ(code, 0) << "the answer did not quit";
        EXPECT_EQ(storedDrafts(typed), answer.draftsKept);
        EXPECT_FALSE(storesAComposer()) << "an answered composer does not come back";
        end();
    }
}

// The main window closed by its frame with a composer open, the tweet typed and sent with
// Ctrl+Return: the composer was the last window, and the application ends only once the post has
// ended. Answered, the service has the tweet; refused, it is in the drafts.
TEST_F(QuitTest, ATweetSentAfterTheMainWindowClosedEndsBeforeTheApplication) {
    struct Case {
        QString name;
        QJsonObject fault;
        int received;
        int draftsKept;
        QString told; // by the next launch's window, none being open when the post ended
    };
    // Slow either way: the post is still on its way when the composer's window closes.
    const QJsonObject slow{{QStringLiteral("route"), QStringLiteral("/1.1/statuses/update.json")},
                           {QStringLiteral("delayMs"), 800}};
    QJsonObject refusing = slow;
    refusing.insert(QStringLiteral("status"), 500);
    const std::vector<Case> cases = {
        {QStringLiteral("answered"), slow, 1, 0, QStringLiteral("Posted after the main window closed, answered")},
        {QStringLiteral("refused"), refusing, 1, 1,
         QStringLiteral("Cannot post tweet: The service failed. It is kept in Drafts.")},
    };
    for (const Case& sent : cases) {
        SCOPED_TRACE(sent.name.toStdString());
        if (!shell) {
            launch();
            ASSERT_TRUE(launched);
        }
        MainSceneDelegate* scene = signedInMainScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(service->setFault(sent.fault));
        const QString typed = QStringLiteral("Posted after the main window closed, %1").arg(sent.name);
        bool ended = false;
        std::vector<platform::NotificationToken> outcomes;
        for (const QString& name : {model::Announcements::kStatusPosted, model::Announcements::kStatusUpdateError})
            outcomes.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [&](const platform::Notification&) { ended = true; }));

        const int code = runEventLoop([&] {
            compose_screens::ComposeViewController* composer = composeIn(scene, typed);
            if (!composer)
                return QCoreApplication::exit(3);
            QWidget* composeWindow = composer->window();
            scene->window()->close();
            EXPECT_TRUE(composeWindow->isVisible());
            if (!activate(composeWindow))
                return QCoreApplication::exit(4);
            QTest::keyClick(composer->composeField(), Qt::Key_Return, Qt::ControlModifier);
        });
        // Whatever the loop did not run stays unrun: what follows looks at the moment it ended.
        const bool endedBeforeTheQuit = ended;
        const bool workLeft = !platform::BackgroundTasks::runningNames().isEmpty();
        const int draftsAtTheQuit = storedDrafts(typed);
        outcomes.clear();
        ASSERT_EQ(code, 0) << "the last window's close did not quit";
        EXPECT_TRUE(endedBeforeTheQuit) << "the application ended before the post";
        EXPECT_FALSE(workLeft);
        EXPECT_EQ(draftsAtTheQuit, sent.draftsKept);
        EXPECT_EQ(postsReceived(typed), sent.received);
        EXPECT_FALSE(storesAComposer());
        end();
        ASSERT_TRUE(service->clearFaults());

        // The outcome no window was open to show is told by the next one.
        launch();
        ASSERT_TRUE(launched);
        MainSceneDelegate* next = signedInMainScene();
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(waitFor(
            [&] {
                for (const EventAlertView* banner : next->window()->findChildren<EventAlertView*>())
                    if (banner->text() == sent.told)
                        return true;
                return false;
            },
            10000))
            << "the outcome was never told";
    }
}

// Quit while a tweet is on its way: the windows go at once and the application ends only once the
// post has; another launch meanwhile brings the windows back, and the post's end no longer quits.
TEST_F(QuitTest, QuitWhileATweetIsOnItsWayEndsAfterItUnlessAnotherLaunchComes) {
    MainSceneDelegate* scene = signedInMainScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(service->setFault(QJsonObject{{QStringLiteral("route"), QStringLiteral("/1.1/statuses/update.json")},
                                              {QStringLiteral("delayMs"), 800}}));
    int ended = 0;
    std::vector<platform::NotificationToken> outcomes;
    outcomes.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        model::Announcements::kStatusPosted, [&](const platform::Notification&) { ++ended; }));
    const auto send = [&](const QString& text) {
        compose_screens::ComposeViewController* composer = composeIn(scene, text);
        if (!composer || !activate(composer->window()))
            return false;
        QTest::keyClick(composer->composeField(), Qt::Key_Return, Qt::ControlModifier);
        return true;
    };

    bool cameBack = false;
    const int code = runEventLoop([&] {
        if (!send(QStringLiteral("On its way at the first quit")))
            return QCoreApplication::exit(3);
        pressQuit(scene->window());
        EXPECT_FALSE(scene->window()->isVisible()) << "the windows wait for the post";
        EXPECT_EQ(ended, 0);
        // Another launch hands over to this one, its windows closed.
        shell->openUrls({});
        const QList<MainSceneDelegate*> mains = shell->sessions().mainScenes();
        scene = mains.isEmpty() ? nullptr : mains.first();
        if (!scene || !waitFor([&] { return scene->window()->isVisible() && ended == 1; }))
            return QCoreApplication::exit(4);
        waitForQueuedWork(); // a quit the post's end still made would be queued
        cameBack = scene->window()->isVisible();

        if (!send(QStringLiteral("On its way at the second quit")))
            return QCoreApplication::exit(5);
        pressQuit(scene->window());
    });
    const int endedAtTheQuit = ended;
    outcomes.clear();
    ASSERT_EQ(code, 0) << "Quit did not quit";
    EXPECT_TRUE(cameBack) << "the post's end quit a window another launch had opened";
    EXPECT_EQ(endedAtTheQuit, 2) << "the application ended before the post";
    EXPECT_EQ(postsReceived(QStringLiteral("On its way at the second quit")), 1);
}

} // namespace
