// The main road by keyboard alone: the real application against the local service, and not one
// mouse event. Tab reaches "Sign in" and Space signs in; the arrow keys move through the home
// column's rows and Return opens one; Tab reaches the status's like button and Space likes it at
// the service; Escape goes back; Ctrl+N opens the composer, Ctrl+Return sends what was typed;
// Ctrl+, opens the settings window and Escape closes it.
#include "LaunchedShellTest.h"

#include "compose_screens/ComposeViewController.h"
#include "detail/LoadStatusDetailView.h"
#include "detail/StatusDetailView.h"
#include "kit/NavigationStack.h"
#include "model/Timelines.h"
#include "shell/ComposeSceneDelegate.h"
#include "shell/LoginViewController.h"
#include "shell/SettingsSceneDelegate.h"
#include "status/StatusDetailTableViewCell.h"
#include "timeline_screens/TimelineView.h"
#include "timelines/PersistedTimelineController.h"

#include <QApplication>
#include <QPushButton>

using namespace nuvra;
using namespace nuvra::shell;

namespace {

class KeyboardRoadTest : public shelltest::LaunchedShellTest {
protected:
    // A key as the keyboard gives it: to the widget with the focus, else to the active window.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr) << "no window has the keyboard";
        QTest::keyClick(target, key, modifiers);
    }
    static void type(const QString& text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus to type into";
        QTest::keyClicks(target, text);
    }
    // Presses Tab until the focus is on a widget the test wants, at most once round a long chain.
    static bool tabTo(const std::function<bool(QWidget*)>& wanted) {
        for (int i = 0; i < 200; ++i) {
            if (QApplication::focusWidget() && wanted(QApplication::focusWidget()))
                return true;
            press(Qt::Key_Tab);
        }
        return false;
    }
    static void activate(QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        waitFor([&] { return window->isActiveWindow(); }, 3000);
    }
};

TEST_F(KeyboardRoadTest, SignsInReadsLikesWritesAndOpensTheSettingsWithKeysAlone) {
    ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString();
    ASSERT_TRUE(launched);
    const auto mains = shell->sessions().mainScenes();
    ASSERT_FALSE(mains.isEmpty());
    MainSceneDelegate* scene = mains.first();
    DesktopWindow* window = scene->window();
    activate(window);

    // Sign in: Tab to the button, Space presses it.
    auto* login = qobject_cast<LoginViewController*>(window->rootViewController());
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(waitFor([&] { return login->signInButton()->isVisible(); }));
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == login->signInButton(); })) << "Tab does not reach Sign in";
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !scene->accountId().isEmpty(); })) << "Space on Sign in did not sign in";

    // Read home: Tab to the column's rows, the arrow keys move the selection.
    timeline_screens::TimelineView* home = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (home = homeColumn(window)) && home->controller()->count() > 2 && home->isVisible() &&
               !home->loadingView()->isVisible();
    }));
    activate(window);
    kit::TableView* rows = home->tableView();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == rows; })) << "Tab does not reach the home column's rows";
    press(Qt::Key_Down);
    ASSERT_EQ(rows->selectedRow(), (kit::IndexPath{0, 0}));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(rows->selectedRow(), (kit::IndexPath{0, 2}));
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    ASSERT_EQ(rows->selectedRow(), (kit::IndexPath{0, 0}));

    // Return opens the selected row's status.
    const model::Status top = home->controller()->statusAt(0);
    const QString likedId = top.shownStatus().id();
    ASSERT_FALSE(serviceStatus(likedId)[QStringLiteral("favorited")].asBool().value_or(true));
    kit::NavigationStack* column = nullptr;
    for (QWidget* parent = home->parentWidget(); parent && !column; parent = parent->parentWidget())
        column = qobject_cast<kit::NavigationStack*>(parent);
    ASSERT_NE(column, nullptr);
    press(Qt::Key_Return);
    detail::LoadStatusDetailView* opened = nullptr;
    ASSERT_TRUE(waitFor([&] {
        opened = qobject_cast<detail::LoadStatusDetailView*>(column->topScreen());
        return opened && opened->detailView() && opened->detailView()->focusedCell() &&
               opened->detailView()->focusedCell()->isVisible() && !column->isTransitioning();
    })) << "Return did not open the status";
    EXPECT_EQ(opened->statusId(), top.id());
    ASSERT_TRUE(opened->isAncestorOf(QApplication::focusWidget())) << "the opened status has not the focus";

    // Tab reaches its like button; Space likes it.
    QWidget* like = opened->detailView()->focusedCell()->likeButton()->button();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == like; })) << "Tab does not reach the like button";
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return serviceStatus(likedId)[QStringLiteral("favorited")].asBool() == true; }))
        << "Space on the like button did not like the status";

    // Escape goes back to the column.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return column->topScreen() == home && !column->isTransitioning(); }))
        << "Escape did not go back";

    // Ctrl+N opens the composer with the focus in its text; Ctrl+Return sends.
    const int scenes = int(shell->sessions().scenes().size());
    activate(window);
    press(Qt::Key_N, Qt::ControlModifier);
    compose_screens::ComposeViewController* composer = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (SceneDelegate* candidate : shell->sessions().scenes())
            if (auto* compose = qobject_cast<ComposeSceneDelegate*>(candidate))
                composer = compose->composer();
        return composer && composer->isVisible();
    })) << "Ctrl+N opened no composer";
    activate(composer->window());
    ASSERT_TRUE(waitFor([&] {
        return QApplication::focusWidget() && composer->isAncestorOf(QApplication::focusWidget());
    })) << "the composer has not the focus";
    type(QStringLiteral("Written with keys alone"));
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonValue& entry : service->requests())
            if (entry[QLatin1String("path")].toString() == QLatin1String("/1.1/statuses/update.json") &&
                entry[QLatin1String("status")].toInt() == 200 &&
                entry[QLatin1String("params")][QLatin1String("status")].toString() ==
                    QLatin1String("Written with keys alone"))
                return true;
        return false;
    })) << "Ctrl+Return sent nothing";
    ASSERT_TRUE(waitFor([&] { return int(shell->sessions().scenes().size()) == scenes; })) << "the composer stays open";

    // Ctrl+, opens the settings window; Escape closes it.
    activate(window);
    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_EQ(int(shell->sessions().scenes().size()), scenes + 1) << "Ctrl+, opened no window";
    auto* settings = qobject_cast<SettingsSceneDelegate*>(shell->sessions().scenes().last());
    ASSERT_NE(settings, nullptr);
    activate(settings->window());
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return int(shell->sessions().scenes().size()) == scenes; }))
        << "Escape did not close the settings window";
}

} // namespace
