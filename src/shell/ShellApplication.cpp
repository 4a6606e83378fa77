#include "shell/ShellApplication.h"

#include "app/DialogTheming.h"
#include "app/LaunchGate.h"
#include "app/MenuTheming.h"
#include "app/SingleInstance.h"
#include "shell/DefaultFontFamily.h"
#include "shell/DesktopWindow.h"
#include "shell/LaunchWiring.h"
#include "shell/MainSceneDelegate.h"
#include "shell/SceneSessions.h"
#include "shell/StartupTrace.h"
#include "kit/AccessibleFactories.h"
#include "kit/ImageLoader.h"
#include "kit/KeyboardMenus.h"
#include "kit/MenuStyle.h"
#include "kit/TouchesShowingWindow.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/InterfaceIdiom.h"
#include "platform/HeapMemory.h"
#include "platform/Hold.h"
#include "platform/LogCategories.h"
#include "platform/LogSink.h"
#include "platform/Settings.h"
#include "platform/SystemProxyCache.h"
#include "platform/ThreadPools.h"
#include "platform/TlsWarmUp.h"
#include "settings_screens/AppIcon.h"
#include "status/DateTexts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QProcess>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace nuvra::shell {
namespace {

// The first use of a font reads the system's font configuration and lists every installed font
// (fontconfig; tens of milliseconds), and the window's first use of a font comes only after the
// store has opened. A worker does it meanwhile: the font database is shared by all threads, so
// the main thread finds it ready, or waits only for the rest of it.
void warmUpFontDatabase() {
    platform::startPoolWork(platform::QualityOfService::UserInitiated, [] { QFontDatabase::families(); });
}

} // namespace

ShellApplication::ShellApplication(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      serverName_(options_.instanceServerName.isEmpty() ? app::SingleInstance::defaultServerName()
                                                        : options_.instanceServerName) {}

ShellApplication::~ShellApplication() {
    stopWatchingStoreFaults();
    wiring_.reset();
    sessions_.reset();
    instance_.reset();
}

bool ShellApplication::launch(const QList<QUrl>& urls, const QStringList& shortcutItems) {
    instance_ = std::make_unique<app::SingleInstance>(serverName_);
    instance_->listen();
    QObject::connect(instance_.get(), &app::SingleInstance::urlsReceived, this, &ShellApplication::openUrls);
    QObject::connect(instance_.get(), &app::SingleInstance::shortcutItemsReceived, this,
                     &ShellApplication::performShortcutItems);
    // From the first read on: a store found damaged later asks what the launch would have asked.
    watchStoreFaults({options_.launch.storePrompt, [] { QCoreApplication::exit(1); }, [this] { restart(); }});
    kit::KeyboardMenus::install();
    // Before the first window: a window asked for its accessibility before any kit widget was made
    // would keep Qt's interface, which reads its layers as fillers.
    kit::installAccessibleFactories();
    // Wired before the launch sequence: its export step already reads the tint.
    wiring_ = std::make_unique<LaunchWiring>(serverName_);
    // Until the launch window's first frame: the pools' low work (exports, refreshes, whole reads);
    // the pictures the first rows ask for (the secure ones wait for the TLS backend anyway, and none
    // from the network could be in the first frame); the TLS backend's load (libraries read and
    // relocated under the dynamic loader's lock, tens of millions of instructions), as no request
    // made before that frame could be answered before it anyway.
    launchGate_.hold(platform::holdDeferredPoolWork());
    launchGate_.hold(kit::ImageLoader::shared().holdNetworkRequests());
    launchGate_.hold(platform::holdTlsWarmUp());
    if (!appDelegate_.didFinishLaunching(options_.launch)) {
        launchGate_.release();
        return false;
    }
    StartupTrace::mark("launch sequence done");
    // The first rows' ages find their formatters made while the window is built.
    if (platform::settings::dateFormat() == QLatin1String("relative"))
        status::prepareRelativeDateTexts();
    if (!layout::settleInterfaceIdiomAtLaunch(options_.idiom))
        qCWarning(lcApp).noquote() << "--idiom takes desktop, tablet or phone, not"
                                   << options_.idiom.value_or(QString());
    if (options_.showTouches)
        kit::TouchesShowingWindow::install();
    nameTheDefaultFontFamily();
    StartupTrace::mark("default font named");
    sessions_ = std::make_unique<SceneSessions>();
    {
        // The restored windows' first frames hold their home columns; the other columns follow them.
        const platform::Hold columns = layout::DesktopColumnLayoutViewController::holdBackColumns();
        sessions_->restore();
    }
    // The app icon is for the desktop's window list and task bar, not for what the window shows: its
    // pictures (each size drawn from the logo) are drawn and set once the first frame is up.
    launchGate_.runAtRelease([] { settings_screens::AppIcon::applyStored(); });
    const MainSceneDelegate* key = sessions_->keyMainScene();
    launchGate_.releaseAfterFirstFrame(key ? key->window() : nullptr);
    StartupTrace::mark("windows restored");
    openUrls(urls);
    performShortcutItems(shortcutItems);
    return true;
}

void ShellApplication::restart() {
    // The new process must not find this one listening, or it would hand its launch over and quit.
    instance_.reset();
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
        qCWarning(lcApp) << "the application could not be started again";
    QCoreApplication::exit(0);
}

void ShellApplication::performShortcutItems(const QStringList& types) {
    // An item may go to any column: none is held back any longer.
    if (!types.isEmpty())
        layout::DesktopColumnLayoutViewController::buildEveryHeldBackColumn();
    // A window with an account takes the items before one on sign-in, which ignores them.
    MainSceneDelegate* main = sessions_ ? sessions_->keyAccountMainScene() : nullptr;
    if (!main && sessions_)
        main = sessions_->keyMainScene();
    if (!main)
        return;
    const QList<ShortcutItem> registered = appDelegate_.shortcutItems();
    for (const QString& type : types) {
        const auto item = std::find_if(registered.begin(), registered.end(),
                                       [&](const ShortcutItem& candidate) { return candidate.type == type; });
        if (item != registered.end())
            main->performActionForShortcutItem(*item);
    }
    if (main->window()) {
        main->window()->raise();
        main->window()->activateWindow();
    }
}

void ShellApplication::openUrls(const QList<QUrl>& urls) {
    // Another launch while every window is closed and the work under way holds the quit: the
    // windows come back for it.
    if (sessions_)
        sessions_->reopen();
    // A link may go to any column: none is held back any longer.
    if (!urls.isEmpty())
        layout::DesktopColumnLayoutViewController::buildEveryHeldBackColumn();
    MainSceneDelegate* main = sessions_ ? sessions_->keyMainScene() : nullptr;
    if (main && main->window()) {
        main->window()->raise();
        main->window()->activateWindow();
    }
    for (const QUrl& url : urls) {
        if (url.scheme() == QLatin1String("nuvra-auth"))
            api::TwitterClient::postAuthCallback(url);
        else if (main)
            main->openURL(url);
    }
}

void ShellApplication::readLaunchArguments(const QStringList& arguments, Options& options) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--show-touches"))
            options.showTouches = true;
        else if (argument == QLatin1String("--idiom") && i + 1 < arguments.size())
            options.idiom = arguments[++i];
        else if (argument.startsWith(QLatin1String("--idiom=")))
            options.idiom = argument.mid(8);
    }
}

int runApplication(int argc, char** argv) {
    StartupTrace::mark("main");
    QApplication app(argc, argv);
    StartupTrace::mark("application object");
    // First: the font database's fill is what the launch window waits for longest, and the worker's
    // first steps (its heap, the font configuration's files) map memory, which would wait for the
    // heap's warm-up below.
    warmUpFontDatabase();
    // About what the main thread allocates from here to the launch window's first frame. Not
    // before the application object: faulting the heap in takes the address space's lock, which
    // the application object's own mappings (the locale's files, the plugins) waited for.
    platform::Hold heapWarmUp = platform::warmHeapForLaunch(12 * 1024 * 1024);
    QApplication::setOrganizationName(QStringLiteral("Nuvra"));
    QApplication::setApplicationName(QStringLiteral("Nuvra"));
    QApplication::setDesktopFileName(QStringLiteral("nuvra"));
    platform::LogSink::install();
    QApplication::setStyle(new kit::MenuStyle);
    app::MenuTheming::install();
    app::DialogTheming::install();

    // The desktop starts a second copy to open a "nuvra-auth://" callback: hand the URLs to the
    // running instance and quit.
    const QList<QUrl> urls = app::SingleInstance::urlsFromArguments(QCoreApplication::arguments());
    const QStringList shortcutItems = app::SingleInstance::shortcutItemsFromArguments(QCoreApplication::arguments());
    const QString serverName = app::SingleInstance::defaultServerName();
    if (app::SingleInstance::forwardToRunningInstance(serverName, urls, shortcutItems)) {
        platform::finishPoolWork(); // the font worker uses the application's fonts
        return 0;
    }

    platform::SystemProxyCache::installForApplication();
    ShellApplication::Options options{{}, serverName};
    ShellApplication::readLaunchArguments(QCoreApplication::arguments(), options);
    ShellApplication shell(options);
    shell.launchGate().hold(std::move(heapWarmUp));
    int result = 1;
    if (shell.launch(urls, shortcutItems)) {
        StartupTrace::mark("event loop");
        result = app.exec();
    }
    platform::finishPoolWork();
    return result;
}

} // namespace nuvra::shell
