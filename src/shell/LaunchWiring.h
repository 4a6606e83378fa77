#pragma once

#include <QPointer>
#include <QString>

namespace nuvra::shell {

// Every hook the launch installs into the libraries below the shell, in one place. Those libraries
// cannot name the shell, so each takes one hook where it must reach up:
//  - requests for a new window (app::requestSceneActivation) open a scene of the process's
//    sessions (SceneSessions::shared());
//  - the sign-in's authorize page opens as openAuthorizePage describes, handing the
//    callback to the instance listening on `instanceServerName`;
//  - the app-group export reads the tint of the selected light theme;
//  - the theme resolver draws the touch layouts with the palettes chosen in the theme settings
//    (the desktop keeps its own two);
//  - the shared image loader fetches the outside photo service's posts with its loader
//    (media::registerPhotoServiceLoader);
//  - the start-up probe watches for the first painted home row, when the environment asks for it
//    (see StartupProbe.h).
// Everything else the windows show the shell builds itself. Destroying the wiring removes every
// hook. Main thread; one at a time.
class LaunchWiring {
public:
    explicit LaunchWiring(const QString& instanceServerName);
    ~LaunchWiring();

    LaunchWiring(const LaunchWiring&) = delete;
    LaunchWiring& operator=(const LaunchWiring&) = delete;

private:
    QPointer<QObject> startupProbe_;
};

} // namespace nuvra::shell
