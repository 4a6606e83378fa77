#include "shell/AppDelegate.h"

#include "app/DesktopBridge.h"
#include "app/SystemAppearance.h"
#include "app/Theme.h"
#include "app/ThemeSettings.h"
#include "platform/TlsWarmUp.h"
#include "shell/StartupTrace.h"
#include "shell/UsageReporting.h"
#include "model/AppGroupExport.h"
#include "platform/MainThread.h"
#include "settings/Default.h"

#include <QGuiApplication>
#include <utility>

namespace nuvra::shell {

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

void AppDelegate::step(const char* name) {
    steps_ << QString::fromLatin1(name);
    StartupTrace::mark(name);
}

bool AppDelegate::didFinishLaunching(const Options& options) {
    platform::assertMainThread("AppDelegate::didFinishLaunching");
    steps_.clear();

    step("bridge");
    bridgeLoaded_ = app::DesktopBridge::load(options.pluginPath.isEmpty() ? app::DesktopBridge::defaultPluginPath()
                                                                          : options.pluginPath);
    // After the bridge: loading libssl and libcrypto holds the dynamic loader's lock, which the
    // bridge's loading would wait for, as long as the warm-up's low class of service takes to run.
    platform::warmUpTls();

    step("usage");
    UsageReporting::start(UsageReporting::appSecret(),
                          {UsageReporting::Service::analytics, UsageReporting::Service::crashes});

    step("store");
    if (!configureStoreWithRecovery(options.storePath, options.storePrompt))
        return false;

    step("defaults");
    settings::Default::registerDefaults();

    step("export");
    // Written once the launch is back in the event loop: the threads that write it would be
    // started now, while the TLS warm-up is still loading its libraries, and a new thread waits for
    // the dynamic loader as long as a library is being loaded.
    platform::runOnMain([] {
        model::AppGroupExport::exportAccountsToAppGroup();
        model::AppGroupExport::exportListsToAppGroup();
    });

    followSystemAppearance();

    step("shortcuts");
    shortcutItems_ = {{QStringLiteral("SearchAction"), QStringLiteral("Search"), {}},
                      {QStringLiteral("TweetAction"), QStringLiteral("New Tweet"), {}}};
    return true;
}

void AppDelegate::followSystemAppearance() {
    if (std::exchange(followsSystemAppearance_, true))
        return;
    // A switch of the desktop between light and dark while the application is active is a theme
    // change when the theme follows the system; an inactive application applies it on becoming
    // active again.
    connect(&app::SystemAppearance::instance(), &app::SystemAppearance::interfaceStyleChanged, this,
            [](app::InterfaceStyle style) {
                if (app::ThemeSettings::useSystemTintMode() &&
                    QGuiApplication::applicationState() == Qt::ApplicationActive)
                    app::Theme::apply(style);
            });
}

} // namespace nuvra::shell
