#pragma once

#include "app/UserActivity.h"
#include "shell/DesktopWindow.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace nuvra::shell {

// One window scene: it builds its window from the activity that asked for it, keeps the window
// for its whole life and describes what restoring the window needs. Owned by SceneSessions; the
// window goes with its scene.
class SceneDelegate : public QObject {
    Q_OBJECT
public:
    explicit SceneDelegate(QObject* parent = nullptr) : QObject(parent) {}
    ~SceneDelegate() override;

    // Builds and shows the window. Called once, right after creation.
    virtual void connect(const std::optional<app::UserActivity>& activity) = 0;
    // What to open again at the next launch; none keeps the window out of the restored set.
    virtual std::optional<app::UserActivity> stateRestorationActivity() const = 0;
    // Whether the window works for that account only, so that removing the account closes it.
    virtual bool belongsToAccount(const QString& accountId) const {
        (void)accountId;
        return false;
    }
    // Whether the window already shows what the activity asks for, so that asking again brings
    // this window forward instead of opening another.
    virtual bool shows(const app::UserActivity& activity) const {
        (void)activity;
        return false;
    }

    DesktopWindow* window() const { return window_; }
    // Where the window opens, set before connect(): the place and size it had the last time.
    void setRestoredFrame(const std::optional<WindowFrame>& frame) { restoredFrame_ = frame; }

signals:
    // What stateRestorationActivity() answers has changed.
    void restorationChanged();

protected:
    // Makes the scene's window, with the application's menu bar.
    DesktopWindow* makeWindow();

    QPointer<DesktopWindow> window_;
    std::optional<WindowFrame> restoredFrame_;
};

} // namespace nuvra::shell
