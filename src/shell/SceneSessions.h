#pragma once

#include "app/UserActivity.h"
#include "platform/SettingsKeys.h"
#include "shell/SceneConfiguration.h"

#include <QList>
#include <QObject>
#include <optional>

namespace nuvra::shell {

class MainSceneDelegate;
class SceneDelegate;

// The application's open scenes. activate() turns a request for a window into a scene of the
// kind its activity names: a new window, unless an open one already shows what it asks for (a
// column window of that column), which is brought forward. The restoration activities of the open
// scenes are kept in the setting "sceneSessions" as they change, so the next launch opens the
// same windows; closing the last window (which quits) keeps it for the next launch. Main thread.
class SceneSessions : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1StringView settingsKey = platform::SettingsKeys::sceneSessions;

    explicit SceneSessions(QObject* parent = nullptr);
    ~SceneSessions() override;

    // The process's sessions while one exists (the last made).
    static SceneSessions* shared();

    // Null when the scene had nothing to show and so opened no window.
    SceneDelegate* activate(const std::optional<app::UserActivity>& activity);
    // Opens the windows of the stored activities, or one main window when none is stored or none
    // of them can open.
    void restore();

    QList<SceneDelegate*> scenes() const { return scenes_; }
    QList<MainSceneDelegate*> mainScenes() const;
    // The main scene of the active window, else the last main scene; nullptr when there is none.
    MainSceneDelegate* keyMainScene() const;

    // Closes the windows that work for that account only (its columns, composers and settings),
    // without asking, and keeps none of them for the next launch. The main windows leave the
    // account themselves.
    void closeScenesOf(const QString& accountId);

    // Keeps every open window for the next launch, then quits.
    void quit();

    static QList<app::UserActivity> storedActivities();
    void saveRestorationState();

signals:
    void sceneOpened(SceneDelegate* scene);
    void sceneClosed();

private:
    void discard(SceneDelegate* scene);

    QList<SceneDelegate*> scenes_;
    bool quitting_ = false;
};

} // namespace nuvra::shell
