// What the launch holds behind its window's first frame, where nothing on screen waits for it: the
// TLS backend's load, asked for at once (its libraries are read and relocated under the dynamic
// loader's lock), the stored app icon's pictures, and the pictures asked of the network.
#include "ShellFixture.h"

#include "app/FirstFrame.h"
#include "kit/ImageLoader.h"
#include "platform/TlsWarmUp.h"
#include "settings/Default.h"
#include "settings_screens/AppIcon.h"
#include "settings_screens/SettingsViewController.h"
#include "shell/MainSceneDelegate.h"
#include "shell/SceneSessions.h"
#include "shell/ShellApplication.h"

#include <QApplication>

using namespace nuvra;

namespace {

TEST(LaunchTls, TheTlsLoadTheAppIconAndTheNetworksPicturesWaitBehindTheFirstFrameOfTheLaunchsWindow) {
    std::unique_ptr<QTemporaryDir> home(shelltest::makeTemporaryHome());
    // Stored before the ShellApplication exists, so the launch finds the choice already made, as
    // it would on a later start.
    settings::Default::kAlternateIconName.set(QStringLiteral("Icon-Alt-2")); // chosen at an earlier start
    ServiceProcess service;
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
    pointClientAtService(service);
    shell::ShellApplication::Options options;
    options.launch.pluginPath = shelltest::pluginPath();
    options.instanceServerName = QDir(home->path()).filePath(QStringLiteral("runtime/nuvra-instance"));
    shell::ShellApplication launched(options);
    ASSERT_TRUE(launched.launch());
    // This and the next two "not painted yet" checks must stay ahead of the first waitFor: once a
    // wait lets the window paint, the held work may begin and they would fail.
    EXPECT_FALSE(platform::tlsWarmUpStarted()) << "the window has not painted yet";
    shell::MainSceneDelegate* main = launched.sessions().keyMainScene();
    ASSERT_TRUE(main && main->window());
    EXPECT_TRUE(main->window()->windowIcon().isNull()) << "the window has not painted yet";
    kit::ImageLoader& pictures = kit::ImageLoader::shared();
    EXPECT_TRUE(pictures.networkRequestsHeld()) << "the window has not painted yet";
    // Declared before the token because the callback writes to it by reference during a later
    // wait; empty means no result has arrived yet.
    std::optional<kit::ImageResult> picture;
    // Asked for while requests are held, so a result can come only if lifting the hold also sends
    // what was queued before it.
    const kit::ImageLoadToken token =
        pictures.load({service.baseUrl().resolved(QUrl(QStringLiteral("media/photo-10x10.png")))},
                      [&](const kit::ImageResult& result) { picture = result; });

    // QIcon has no equality operator, so icons are compared by their pixels, rendered at one
    // common size.
    const auto pictureOf = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage(); };
    const QImage stored =
        pictureOf(settings_screens::IconPickerViewCell::iconAt(settings_screens::AppIcon::storedIndex()));
    // If the stored choice looked like entry 0, the icon comparisons below could not tell the two
    // apart.
    ASSERT_NE(stored, pictureOf(settings_screens::IconPickerViewCell::iconAt(0)));
    ASSERT_TRUE(waitFor([&] { return app::hasShownFirstFrame(main->window()); }, 10000));
    EXPECT_TRUE(waitFor([] { return platform::tlsWarmUpStarted(); }, 5000));
    // Checked without a wait: the hold has to be gone by the time the TLS load is seen to have
    // started.
    EXPECT_FALSE(pictures.networkRequestsHeld());
    ASSERT_TRUE(waitFor([&] { return picture.has_value(); }, 10000)) << "the picture asked for before it goes out";
    EXPECT_TRUE(picture->ok());
    EXPECT_TRUE(waitFor([&] { return pictureOf(main->window()->windowIcon()) == stored; }, 5000));
    EXPECT_EQ(pictureOf(QApplication::windowIcon()), stored) << "for the windows opened later";
    // Starting and finishing are separate states; the finish gets the longest limit, 30000 against
    // 5000 for the start.
    EXPECT_TRUE(waitFor([] { return platform::tlsWarmedUp(); }, 30000));
}

} // namespace
