/*
 * Keeps the list of open scenes and the stored copy that the next launch reads in step. activate()
 * brings a matching scene forward or builds one and hooks up its signals, so that a changed
 * activity, a moved window or a close leads back to saveRestorationState(). restore() and reopen()
 * feed the stored list through activate() again. quit() deals with the composers one at a time,
 * then sets quitting_, which stops discard() and the delayed frame save from overwriting the list
 * just stored.
 */
#include "shell/SceneSessions.h"

#include "shell/ColumnSceneDelegate.h"
#include "shell/ComposeSceneDelegate.h"
#include "shell/GallerySceneDelegate.h"
#include "shell/MainSceneDelegate.h"
#include "shell/SettingsSceneDelegate.h"
#include "app/FirstFrame.h"
#include "app/UnheardAnnouncement.h"
#include "compose_screens/ComposeViewController.h"
#include "platform/BackgroundTasks.h"
#include "platform/Guarded.h"
#include "platform/MainThread.h"
#include "settings/Default.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace nuvra::shell {
namespace {

// Holds a plain pointer and owns nothing: the constructor points it at the newest sessions object,
// and the destructor clears it only if it still points at the one being destroyed.
SceneSessions*& sharedSessions() {
    static SceneSessions* sessions = nullptr;
    return sessions;
}

// Writes the map that decode() reads back. Without a window the "frame" key is left out, which
// decodeFrame() turns into no frame.
QVariantMap encode(const app::UserActivity& activity, const DesktopWindow* window) {
    QVariantMap map{{QStringLiteral("type"), activity.activityType}, {QStringLiteral("userInfo"), activity.userInfo}};
    if (window) {
        const WindowFrame frame = window->frame();
        map.insert(QStringLiteral("frame"), QVariantMap{{QStringLiteral("x"), frame.position.x()},
                                                        {QStringLiteral("y"), frame.position.y()},
                                                        {QStringLiteral("width"), frame.size.width()},
                                                        {QStringLiteral("height"), frame.size.height()},
                                                        {QStringLiteral("maximized"), frame.maximized}});
    }
    return map;
}

// Gives a frame only if all four numbers convert, so a missing key is enough to drop it. Position
// may be negative, as on a screen left of the main one, but size may not: x -200 with width 800
// and height 600 passes, width 0 does not.
std::optional<WindowFrame> decodeFrame(const QVariant& value) {
    const QVariantMap map = value.toMap();
    const QStringList numbers{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                              QStringLiteral("height")};
    QList<int> read;
    for (const QString& key : numbers) {
        bool ok = false;
        read.append(map.value(key).toInt(&ok));
        if (!ok)
            return std::nullopt;
    }
    if (read[2] <= 0 || read[3] <= 0)
        return std::nullopt;
    return WindowFrame{{read[0], read[1]}, {read[2], read[3]}, map.value(QStringLiteral("maximized")).toBool()};
}

// Only an empty or missing type rejects the entry. A bad frame costs just the place and size, and
// the window still opens.
std::optional<SceneSessions::StoredScene> decode(const QVariant& value) {
    const QVariantMap map = value.toMap();
    const QString type = map.value(QStringLiteral("type")).toString();
    if (type.isEmpty())
        return std::nullopt;
    return SceneSessions::StoredScene{app::UserActivity{type, map.value(QStringLiteral("userInfo")).toMap()},
                                      decodeFrame(map.value(QStringLiteral("frame")))};
}

SceneDelegate* makeScene(SceneKind kind, QObject* parent) {
    switch (kind) {
    case SceneKind::main: return new MainSceneDelegate(parent);
    case SceneKind::column: return new ColumnSceneDelegate(parent);
    case SceneKind::compose: return new ComposeSceneDelegate(parent);
    case SceneKind::gallery: return new GallerySceneDelegate(parent);
    case SceneKind::settings: return new SettingsSceneDelegate(parent);
    }
    // Reached only by a value outside the enumerators; it keeps the function from ending without a
    // result.
    return new MainSceneDelegate(parent);
}

// The first composer of the open windows (a compose window, or a composer over a main window) that
// would ask before it closes.
compose_screens::ComposeViewController* composerToAsk(const QList<SceneDelegate*>& scenes) {
    for (SceneDelegate* scene : scenes) {
        DesktopWindow* window = scene->window();
        // Hidden windows are passed over, so a composer whose window has gone is not asked again
        // when quit() starts its next round.
        if (!window || !window->isVisible())
            continue;
        for (auto* composer : window->findChildren<compose_screens::ComposeViewController*>())
            if (composer->isVisible() && composer->hasContentToKeep())
                return composer;
    }
    return nullptr;
}

} // namespace

SceneSessions::SceneSessions(QObject* parent) : QObject(parent) {
    sharedSessions() = this;
    // The last window's close quits only once the work under way has ended (discard); what that
    // work announces meanwhile is told by the next window that shows.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    app::UnheardAnnouncement::listen();
}

SceneSessions::~SceneSessions() {
    if (sharedSessions() == this)
        sharedSessions() = nullptr;
    // The list is emptied before the scenes are deleted. Should a window report its close while it
    // is being destroyed, discard() no longer finds the scene and returns, instead of saving a
    // shrinking list or deleting the scene a second time.
    const QList<SceneDelegate*> scenes = scenes_;
    scenes_.clear();
    qDeleteAll(scenes);
}

SceneSessions* SceneSessions::shared() {
    return sharedSessions();
}

SceneDelegate* SceneSessions::activate(const std::optional<app::UserActivity>& activity,
                                       const std::optional<WindowFrame>& frame) {
    platform::assertMainThread("SceneSessions::activate");
    // Without an activity there is nothing to compare, so a request for a plain main window opens
    // a new one each time. Hidden windows do not count as open, even while their scene is still in
    // the list.
    if (activity)
        for (SceneDelegate* open : scenes_)
            if (open->window() && open->window()->isVisible() && open->shows(*activity)) {
                DesktopWindow* window = open->window();
                // Clears only the minimized bit, so a window that was maximized before comes back
                // maximized.
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                window->raise();
                window->activateWindow();
                return open;
            }
    SceneDelegate* scene = makeScene(configurationForConnecting(activity).kind, this);
    scenes_.append(scene);
    // Must come before connect(), since makeWindow() reads the frame while connect() builds the
    // window.
    scene->setRestoredFrame(frame);
    scene->connect(activity);
    DesktopWindow* window = scene->window();
    if (!window) {
        // Nothing it could show (a column whose list is gone): it leaves no window and no trace.
        scenes_.removeOne(scene);
        scene->deleteLater();
        saveRestorationState();
        return nullptr;
    }
    // Connected after connect() has returned, so restoration changes signalled during building are
    // not saved one by one; the save below covers them together.
    QObject::connect(scene, &SceneDelegate::restorationChanged, this, &SceneSessions::saveRestorationState);
    QObject::connect(window, &DesktopWindow::closed, this, [this, scene] { discard(scene); });
    window->installEventFilter(this);
    app::runAfterFirstFrame(window, [] { app::UnheardAnnouncement::tellAgain(); });
    saveRestorationState();
    emit sceneOpened(scene);
    return scene;
}

void SceneSessions::restore() {
    const QList<StoredScene> stored = storedScenes();
    if (stored.isEmpty()) {
        activate(std::nullopt);
        return;
    }
    // Works on the copy taken above. Each activate() rewrites the setting with the scenes open so
    // far, so after the first of three windows the setting holds one entry while the loop still
    // has two to open.
    for (const StoredScene& scene : stored)
        activate(scene.activity, scene.frame);
    // Every stored window was gone: the application still opens one.
    if (scenes_.isEmpty())
        activate(std::nullopt);
}

QList<MainSceneDelegate*> SceneSessions::mainScenes() const {
    QList<MainSceneDelegate*> mains;
    for (SceneDelegate* scene : scenes_)
        if (auto* main = qobject_cast<MainSceneDelegate*>(scene))
            mains.append(main);
    return mains;
}

MainSceneDelegate* SceneSessions::keyMainScene() const {
    MainSceneDelegate* last = nullptr;
    for (MainSceneDelegate* main : mainScenes()) {
        if (main->window() && main->window()->isActiveWindow())
            return main;
        // Remembers the latest candidate in opening order, the answer when no main window is
        // active, for instance while a settings window has the focus.
        last = main;
    }
    return last;
}

MainSceneDelegate* SceneSessions::keyAccountMainScene() const {
    MainSceneDelegate* last = nullptr;
    for (MainSceneDelegate* main : mainScenes()) {
        if (main->showsSignIn() || main->account().isNull())
            continue;
        if (main->window() && main->window()->isActiveWindow())
            return main;
        last = main;
    }
    return last;
}

// Entries that do not decode are skipped one by one, so a damaged entry does not lose the windows
// stored beside it.
QList<SceneSessions::StoredScene> SceneSessions::storedScenes() {
    QList<StoredScene> scenes;
    const auto stored = settings::Default::kSceneSessions.get();
    if (!stored)
        return scenes;
    for (const QVariant& value : *stored)
        if (const auto scene = decode(value))
            scenes.append(*scene);
    return scenes;
}

QList<app::UserActivity> SceneSessions::storedActivities() {
    QList<app::UserActivity> activities;
    for (const StoredScene& scene : storedScenes())
        activities.append(scene.activity);
    return activities;
}

void SceneSessions::saveRestorationState() {
    // This save covers whatever the pending frame save would have written, and stopping the timer
    // lets the next move or resize start a new delay.
    frameSave_.stop();
    QVariantList list;
    // Scenes without a restoration activity are left out but stay open, so the stored list can be
    // shorter than scenes_.
    for (SceneDelegate* scene : scenes_)
        if (const auto activity = scene->stateRestorationActivity())
            list.append(encode(*activity, scene->window()));
    settings::Default::kSceneSessions.set(list);
}

bool SceneSessions::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The first event starts the delay and later ones do not restart it: moves at 0, 400 and 900
    // ms give one save at about 1000 ms, and a long drag is saved as it goes. Once quitting_ is
    // set nothing is scheduled, as closing windows would otherwise replace the list that quit()
    // stored.
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange) && !quitting_ &&
        !frameSave_.isActive()) {
        // The frame is a member: it stops with the sessions.
        frameSave_ = platform::Scheduler::shared().start(kFrameSaveDelay, false, [this] { saveRestorationState(); });
    }
    // The events are only observed here; the window still handles them itself.
    return QObject::eventFilter(watched, event);
}

void SceneSessions::quit() {
    if (quitting_)
        return;
    if (quitQuestion_)
        return; // a composer is asking already
    if (compose_screens::ComposeViewController* composer = composerToAsk(scenes_)) {
        // The context object of the three connections below. Deleting it drops them together, so
        // an answer to this quit leaves nothing connected to the composer for a later one.
        auto* question = new QObject(this);
        quitQuestion_ = question;
        // Accepts the first signal that answers and refuses the rest. A composer that closes and
        // is then destroyed sends two signals, but by the second quitQuestion_ no longer matches.
        const auto answered = [this, question] {
            if (quitQuestion_ != question)
                return false;
            quitQuestion_ = nullptr;
            question->deleteLater();
            return true;
        };
        // Saved or discarded, the composer closes (its window first) and the quit goes on with the
        // next one.
        QObject::connect(composer, &compose_screens::ComposeViewController::closed, question, [this, answered] {
            // Starts the next round from the event loop, after the composer has finished emitting
            // closed. quit() then searches the windows afresh, so with two unsaved composers it
            // runs three times: two questions, then the real quit.
            if (answered())
                QTimer::singleShot(0, this, &SceneSessions::quit);
        });
        // Declining clears the question and does not call quit() again. quitting_ was never set,
        // so the windows go on as before and a later quit asks anew.
        QObject::connect(composer, &compose_screens::ComposeViewController::closeDeclined, question,
                         [answered] { answered(); });
        // Covers a composer that goes away without answering: the pending question would otherwise
        // make later calls to quit() return early.
        QObject::connect(composer, &QObject::destroyed, question, [answered] { answered(); });
        QWidget* window = composer->window();
        window->raise();
        window->activateWindow();
        composer->confirmClose();
        return;
    }
    // Saved while the windows are still open and before quitting_ is set. The closes that follow
    // reach discard(), which then returns at once, so the stored list keeps all of them.
    saveRestorationState();
    quitting_ = true;
    if (platform::BackgroundTasks::runningNames().isEmpty()) {
        QApplication::quit();
        return;
    }
    // A post or a message still on its way: the windows go now, the application once it has ended.
    QApplication::closeAllWindows();
    quitOnceWorkHasEnded();
}

void SceneSessions::reopen() {
    if (showsAnyWindow())
        return;
    // Lets discard() and the frame saves work again for the windows about to open.
    quitting_ = false;
    // Windows closed by the quit that waited for the work: their scenes go, the stored ones open.
    const QList<SceneDelegate*> closed = std::exchange(scenes_, {});
    for (SceneDelegate* scene : closed)
        scene->deleteLater();
    restore();
}

bool SceneSessions::showsAnyWindow() const {
    for (SceneDelegate* scene : scenes_)
        if (scene->window() && scene->window()->isVisible())
            return true;
    return false;
}

// The windows are checked when the work ends, not when the wait begins, because reopen() may have
// shown some in between. In that case the application keeps running.
void SceneSessions::quitOnceWorkHasEnded() {
    platform::BackgroundTasks::whenAllEnded(platform::guarded(this, [this] {
        if (!showsAnyWindow())
            QApplication::quit();
    }));
}

void SceneSessions::closeScenesOf(const QString& accountId) {
    // Collected first, since the loop below removes from scenes_, which must not change while it
    // is being walked.
    QList<SceneDelegate*> closing;
    for (SceneDelegate* scene : scenes_)
        if (!qobject_cast<MainSceneDelegate*>(scene) && scene->belongsToAccount(accountId))
            closing.append(scene);
    if (closing.isEmpty())
        return;
    for (SceneDelegate* scene : closing) {
        scenes_.removeOne(scene);
        // Hidden, not closed: a composer would ask whether to keep a draft of an account that goes.
        if (DesktopWindow* window = scene->window())
            window->hide();
        scene->deleteLater();
    }
    // One save after the loop, so the setting goes straight to the list without the account's
    // windows.
    saveRestorationState();
    emit sceneClosed();
    if (scenes_.isEmpty())
        quitOnceWorkHasEnded();
}

void SceneSessions::discard(SceneDelegate* scene) {
    // A scene no longer in the list has been dealt with already, for instance by closeScenesOf().
    // While quitting, the scenes stay listed until reopen() or the destructor clears them.
    if (!scenes_.contains(scene) || quitting_)
        return;
    // The last window's close quits the application: it is what the next launch opens again, where
    // it was last.
    if (scenes_.size() > 1) {
        // The order of removing and saving decides what is stored: closing one of two windows
        // removes first and stores the other, while closing the only one saves first, so its entry
        // outlives the scene.
        scenes_.removeOne(scene);
        saveRestorationState();
    } else {
        saveRestorationState();
        scenes_.removeOne(scene);
    }
    // Deferred because this runs inside the window's own closed signal, and deleting the scene
    // deletes that window.
    scene->deleteLater();
    emit sceneClosed();
    if (scenes_.isEmpty())
        quitOnceWorkHasEnded();
}

} // namespace nuvra::shell
