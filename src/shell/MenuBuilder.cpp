/*
 * Builds a window's menu bar and carries out its commands. The actions hold no account or window
 * of their own: each looks up its target when triggered, so a menu stays right after accounts
 * switch or windows close. New Tweet follows the key main window, while Preferences follows the
 * stored current account.
 */
#include "shell/MenuBuilder.h"

#include "app/SceneOpeners.h"
#include "app/UserActivity.h"
#include "shell/MainSceneDelegate.h"
#include "shell/ResolveAccount.h"
#include "shell/SceneSessions.h"
#include "model/StoreAccess.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace nuvra::shell {

void buildMenu(QMenuBar* menuBar) {
    QMenu* application = menuBar->addMenu(QStringLiteral("Nuvra"));
    application->setObjectName(QStringLiteral("openPreferences"));
    QAction* preferences = application->addAction(QStringLiteral("Preferences..."));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The roles let Qt move this action and Quit into the application menu on macOS; elsewhere
    // they stay where they are added.
    preferences->setMenuRole(QAction::PreferencesRole);
    // The menu bar is the connection's context object, so this and the connections below end with
    // it.
    QObject::connect(preferences, &QAction::triggered, menuBar, [] { openSettings(); });

    QMenu* file = menuBar->addMenu(QStringLiteral("File"));
    QAction* tweet = file->addAction(QStringLiteral("New Tweet"));
    tweet->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QObject::connect(tweet, &QAction::triggered, menuBar, [] { newTweet(); });
    QAction* window = file->addAction(QStringLiteral("New Window"));
    window->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    QObject::connect(window, &QAction::triggered, menuBar, [] { newWindow(); });
    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("Close Window"));
    // Every key of the desktop's close command, Ctrl+W among them: a standard key given alone is its
    // first binding only, which is Ctrl+F4 on some desktops.
    QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    // If the desktop gives only Ctrl+F4, the list becomes Ctrl+W, Ctrl+F4. Ctrl+W goes in front
    // because a menu shows an action's first shortcut; if it is already in the list, the desktop's
    // order is kept.
    if (!closeKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
        closeKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcuts(closeKeys);
    QObject::connect(close, &QAction::triggered, menuBar, [menuBar] {
        // The window is looked up on triggering, so the command closes whichever window holds the
        // menu bar then.
        if (QWidget* top = menuBar->window())
            top->close();
    });
    QAction* quit = file->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, menuBar, [] {
        // With sessions present, quitting goes through them; the plain application quit serves
        // only when there are none.
        if (SceneSessions* sessions = SceneSessions::shared())
            sessions->quit();
        else
            QApplication::quit();
    });
}

// A main window on the sign-in screen has a null account, so the command does nothing there.
void newTweet() {
    SceneSessions* sessions = SceneSessions::shared();
    MainSceneDelegate* main = sessions ? sessions->keyAccountMainScene() : nullptr;
    if (!main)
        return;
    const model::Account account = main->account();
    if (account.isNull())
        return;
    app::SceneOpeners::openComposeWindow(account);
}

void newWindow() {
    // No activity is passed, so the request names no account to show.
    if (SceneSessions* sessions = SceneSessions::shared())
        sessions->activate(std::nullopt);
}

// The setting may be absent or empty, or name an account that is no longer stored; each case ends
// without opening a window.
void openSettings() {
    const auto current = platform::settings::currentAccount();
    if (!current || current->isEmpty())
        return;
    const store::RealmRef realm = model::openStore();
    if (!realm)
        return;
    const model::Account account = model::Account::find(*realm, *current);
    if (account.isNull())
        return;
    app::SceneOpeners::openSettingsWindow(account);
}

} // namespace nuvra::shell
