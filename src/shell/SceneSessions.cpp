#include "shell/SceneSessions.h"

#include "shell/ColumnSceneDelegate.h"
#include "shell/ComposeSceneDelegate.h"
#include "shell/GallerySceneDelegate.h"
#include "shell/MainSceneDelegate.h"
#include "shell/SettingsSceneDelegate.h"
#include "platform/MainThread.h"
#include "settings/Default.h"

#include <QApplication>

namespace nuvra::shell {
namespace {

SceneSessions*& sharedSessions() {
    static SceneSessions* sessions = nullptr;
    return sessions;
}

QVariantMap encode(const app::UserActivity& activity) {
    return {{QStringLiteral("type"), activity.activityType}, {QStringLiteral("userInfo"), activity.userInfo}};
}

std::optional<app::UserActivity> decode(const QVariant& value) {
    const QVariantMap map = value.toMap();
    const QString type = map.value(QStringLiteral("type")).toString();
    if (type.isEmpty())
        return std::nullopt;
    return app::UserActivity{type, map.value(QStringLiteral("userInfo")).toMap()};
}

SceneDelegate* makeScene(SceneKind kind, QObject* parent) {
    switch (kind) {
    case SceneKind::main: return new MainSceneDelegate(parent);
    case SceneKind::column: return new ColumnSceneDelegate(parent);
    case SceneKind::compose: return new ComposeSceneDelegate(parent);
    case SceneKind::gallery: return new GallerySceneDelegate(parent);
    case SceneKind::settings: return new SettingsSceneDelegate(parent);
    }
    return new MainSceneDelegate(parent);
}

} // namespace

SceneSessions::SceneSessions(QObject* parent) : QObject(parent) {
    sharedSessions() = this;
}

SceneSessions::~SceneSessions() {
    if (sharedSessions() == this)
        sharedSessions() = nullptr;
    const QList<SceneDelegate*> scenes = scenes_;
    scenes_.clear();
    qDeleteAll(scenes);
}

SceneSessions* SceneSessions::shared() {
    return sharedSessions();
}

SceneDelegate* SceneSessions::activate(const std::optional<app::UserActivity>& activity) {
    platform::assertMainThread("SceneSessions::activate");
    if (activity)
        for (SceneDelegate* open : scenes_)
            if (open->window() && open->window()->isVisible() && open->shows(*activity)) {
                DesktopWindow* window = open->window();
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                window->raise();
                window->activateWindow();
                return open;
            }
    SceneDelegate* scene = makeScene(configurationForConnecting(activity).kind, this);
    scenes_.append(scene);
    scene->connect(activity);
    DesktopWindow* window = scene->window();
    if (!window) {
        // Nothing it could show (a column whose list is gone): it leaves no window and no trace.
        scenes_.removeOne(scene);
        scene->deleteLater();
        saveRestorationState();
        return nullptr;
    }
    QObject::connect(scene, &SceneDelegate::restorationChanged, this, &SceneSessions::saveRestorationState);
    QObject::connect(window, &DesktopWindow::closed, this, [this, scene] { discard(scene); });
    saveRestorationState();
    emit sceneOpened(scene);
    return scene;
}

void SceneSessions::restore() {
    const QList<app::UserActivity> stored = storedActivities();
    if (stored.isEmpty()) {
        activate(std::nullopt);
        return;
    }
    for (const app::UserActivity& activity : stored)
        activate(activity);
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
        last = main;
    }
    return last;
}

QList<app::UserActivity> SceneSessions::storedActivities() {
    QList<app::UserActivity> activities;
    const auto stored = settings::Default::sceneSessions.get();
    if (!stored)
        return activities;
    for (const QVariant& value : *stored)
        if (const auto activity = decode(value))
            activities.append(*activity);
    return activities;
}

void SceneSessions::saveRestorationState() {
    QVariantList list;
    for (SceneDelegate* scene : scenes_)
        if (const auto activity = scene->stateRestorationActivity())
            list.append(encode(*activity));
    settings::Default::sceneSessions.set(list);
}

void SceneSessions::quit() {
    saveRestorationState();
    quitting_ = true;
    QApplication::quit();
}

void SceneSessions::closeScenesOf(const QString& accountId) {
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
    saveRestorationState();
    emit sceneClosed();
}

void SceneSessions::discard(SceneDelegate* scene) {
    if (!scenes_.contains(scene) || quitting_)
        return;
    // The last window's close quits the application: it is what the next launch opens again.
    if (scenes_.size() > 1) {
        scenes_.removeOne(scene);
        saveRestorationState();
    } else {
        scenes_.removeOne(scene);
    }
    scene->deleteLater();
    emit sceneClosed();
}

} // namespace nuvra::shell
