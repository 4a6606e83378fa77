// The launch asks for the TLS backend's load at once, and the load waits behind its window's first
// frame: its libraries are read and relocated (under the dynamic loader's lock) while nothing on
// screen waits for them.
#include "ShellFixture.h"

#include "app/FirstFrame.h"
#include "platform/TlsWarmUp.h"
#include "shell/MainSceneDelegate.h"
#include "shell/SceneSessions.h"
#include "shell/ShellApplication.h"

using namespace nuvra;

namespace {

TEST(LaunchTls, TheTlsLoadWaitsBehindTheFirstFrameOfTheLaunchsWindow) {
    std::unique_ptr<QTemporaryDir> home(shelltest::makeTemporaryHome());
    ServiceProcess service;
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
    pointClientAtService(service);
    shell::ShellApplication::Options options;
    options.launch.pluginPath = shelltest::pluginPath();
    options.instanceServerName = QDir(home->path()).filePath(QStringLiteral("runtime/nuvra-instance"));
    shell::ShellApplication launched(options);
    ASSERT_TRUE(launched.launch());
    EXPECT_FALSE(platform::tlsWarmUpStarted()) << "the window has not painted yet";

    shell::MainSceneDelegate* main = launched.sessions().keyMainScene();
    ASSERT_TRUE(main && main->window());
    ASSERT_TRUE(waitFor([&] { return app::hasShownFirstFrame(main->window()); }, 10000));
    EXPECT_TRUE(waitFor([] { return platform::tlsWarmUpStarted(); }, 5000));
    EXPECT_TRUE(waitFor([] { return platform::tlsWarmedUp(); }, 30000));
}

} // namespace
