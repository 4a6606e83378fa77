#pragma once

#include "app/LaunchGate.h"
#include "shell/AppDelegate.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

namespace nuvra::app {
class SingleInstance;
}

namespace nuvra::shell {

class LaunchWiring;
class SceneSessions;

// The running application: the single-instance socket, the launch sequence, the scenes and the
// hooks that tie the libraries below to them (LaunchWiring, the launch's one wiring). URLs
// handed over by another launch (the desktop's "nuvra-auth://" scheme handler, or "nuvra://"
// commands) reach the sign-in or the key main window. Main thread; one per process.
class ShellApplication : public QObject {
    Q_OBJECT
public:
    struct Options {
        AppDelegate::Options launch;
        QString instanceServerName; // SingleInstance::defaultServerName() when empty
        // "--idiom desktop|tablet|phone": the layout of the main windows, kept for later launches.
        std::optional<QString> idiom;
        // "--show-touches": every window shows the touches on it (for screen recordings).
        bool showTouches = false;
    };

    // The command line's "--idiom NAME" (or "--idiom=NAME") and "--show-touches".
    static void readLaunchArguments(const QStringList& arguments, Options& options);

    explicit ShellApplication(Options options, QObject* parent = nullptr);
    ~ShellApplication() override;

    // Listens, runs the launch sequence, then opens the stored windows (or one main window) and
    // routes the launch's own URLs and shortcut items. False when the launch cannot go on.
    bool launch(const QList<QUrl>& urls = {}, const QStringList& shortcutItems = {});

    void openUrls(const QList<QUrl>& urls);
    // Quits and starts the program again (after the store was moved aside, or to try it again).
    void restart();
    // Hands shortcut items chosen on the desktop entry to the key main window, which acts on the
    // last of them when it becomes active. Types the launch did not register are ignored.
    void performShortcutItems(const QStringList& types);

    // What waits for the launch window's first frame: launch() fills it and lets it go after that
    // frame (at once when the launch fails); what the program readied before the launch (the heap's
    // warm-up) goes in beside it.
    app::LaunchGate& launchGate() { return launchGate_; }
    AppDelegate& appDelegate() { return appDelegate_; }
    SceneSessions& sessions() { return *sessions_; }
    QString instanceServerName() const { return serverName_; }
    app::SingleInstance* singleInstance() const { return instance_.get(); }

private:
    Options options_;
    QString serverName_;
    AppDelegate appDelegate_;
    // Before the scenes and the wiring: it goes after them, so what it still holds is let go
    // with no window left to ask for more.
    app::LaunchGate launchGate_;
    std::unique_ptr<app::SingleInstance> instance_;
    std::unique_ptr<SceneSessions> sessions_;
    std::unique_ptr<LaunchWiring> wiring_;
};

// The program: hands the URLs to a running instance if there is one, else launches and runs the
// event loop. Returns the exit code.
int runApplication(int argc, char** argv);

} // namespace nuvra::shell
