#pragma once

#include "app/UserActivity.h"
#include "platform/Scheduler.h"
#include "shell/DesktopWindow.h"
#include "platform/SettingsKeys.h"
#include "shell/SceneConfiguration.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>

namespace nuvra::shell {

class MainSceneDelegate;
class SceneDelegate;

// The application's open scenes. activate() turns a request for a window into a scene of the
// kind its activity names: a new window, unless an open one already shows what it asks for (a
// column window of that column), which is brought forward. The restoration activities of the open
// scenes, with each window's place and size, are kept in the setting "sceneSessions" as they
// change (a moved or resized window at most frameSaveDelay later), so the next launch opens the
// same windows where they were; closing the last window keeps it for the next launch and quits,
// once the work under way (a post, a message) has ended and been stored. Main thread.
class SceneSessions : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kSettingsKey = platform::SettingsKeys::kSceneSessions;
    static constexpr std::chrono::milliseconds kFrameSaveDelay{1000};

    // One stored window: what it shows and where it was.
    struct StoredScene {
        app::UserActivity activity;
        std::optional<WindowFrame> frame;
    };

    explicit SceneSessions(QObject* parent = nullptr);
    ~SceneSessions() override;

    // The process's sessions while one exists (the last made).
    static SceneSessions* shared();

    // Null when the scene had nothing to show and so opened no window.
    SceneDelegate* activate(const std::optional<app::UserActivity>& activity,
                            const std::optional<WindowFrame>& frame = std::nullopt);
    // Opens the windows of the stored activities, or one main window when none is stored or none
    // of them can open.
    void restore();

    QList<SceneDelegate*> scenes() const { return scenes_; }
    QList<MainSceneDelegate*> mainScenes() const;
    // The main scene of the active window, else the last main scene; nullptr when there is none.
    MainSceneDelegate* keyMainScene() const;
    // The same among the main scenes that show an account (a window on sign-in is passed over);
    // nullptr when none does.
    MainSceneDelegate* keyAccountMainScene() const;

    // Closes the windows that work for that account only (its columns, composers and settings),
    // without asking, and keeps none of them for the next launch. The main windows leave the
    // account themselves.
    void closeScenesOf(const QString& accountId);

    // Quits as the user asked: each composer with something to keep asks "Save Draft?" first,
    // one after the other, with every window still in place; Cancel ends the quit there, leaving
    // everything as it was. Once all are answered every open window is kept for the next launch
    // and the application quits, after the work under way has ended (its windows close at once).
    void quit();
    // Opens the stored windows again when none is shown: another launch came while the
    // application, its windows closed, was finishing its work.
    void reopen();

    static QList<app::UserActivity> storedActivities();
    static QList<StoredScene> storedScenes();
    void saveRestorationState();

signals:
    void sceneOpened(SceneDelegate* scene);
    void sceneClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void discard(SceneDelegate* scene);
    bool showsAnyWindow() const;
    // Quits once no work is under way, unless a window shows again meanwhile.
    void quitOnceWorkHasEnded();

    QList<SceneDelegate*> scenes_;
    bool quitting_ = false;
    // While a composer asks "Save Draft?" for the quit: the answer's connections live as long.
    QPointer<QObject> quitQuestion_;
    platform::Timer frameSave_;
};

} // namespace nuvra::shell
