/*
 * Runs the program from start to exit. A second copy hands its URLs to the running one and ends;
 * the first copy listens for such URLs, restores its scenes and enters the event loop. URLs from
 * the command line and from later copies go through the same routing.
 */
#include "app/shell/ShellApplication.h"

#include "app/SingleInstance.h"
#include "app/shell/AuthorizePageOpener.h"
#include "app/shell/LayoutContent.h"
#include "app/shell/MainSceneDelegate.h"
#include "app/shell/SceneSessions.h"
#include "app/shell/StartupProbe.h"
#include "platform/LogSink.h"
#include "platform/ThreadPools.h"

#include <QApplication>

namespace nuvra::shell {

// serverName_ is computed from options_, not from the moved-from parameter, so options_ must be
// declared before it.
ShellApplication::ShellApplication(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      serverName_(options_.instanceServerName.isEmpty() ? SingleInstance::defaultServerName()
                                                        : options_.instanceServerName) {}

ShellApplication::~ShellApplication() {
    // Resetting by hand fixes the teardown order, scenes before the instance, whatever the order
    // of the members.
    sessions_.reset();
    instance_.reset();
}

bool ShellApplication::launch(const QList<QUrl>& urls) {
    instance_ = std::make_unique<SingleInstance>(serverName_);
    instance_->listen();
    QObject::connect(instance_.get(), &SingleInstance::urlsReceived, this, &ShellApplication::openUrls);
    if (!appDelegate_.didFinishLaunching(options_.launch))
        return false;
    installAuthorizePageOpener(serverName_);
    sessions_ = std::make_unique<SceneSessions>();
    // Restoring comes before openUrls, which needs a key main scene: without one, URLs other than
    // sign-in callbacks are dropped.
    sessions_->restore();
    openUrls(urls);
    return true;
}

void ShellApplication::openUrls(const QList<QUrl>& urls) {
    // sessions_ is null until launch has created it; sign-in callbacks are still posted then.
    MainSceneDelegate* main = sessions_ ? sessions_->keyMainScene() : nullptr;
    // This happens for an empty list too, so the window comes forward even with nothing to open.
    if (main && main->window()) {
        main->window()->raise();
        main->window()->activateWindow();
    }
    for (const QUrl& url : urls) {
        if (url.scheme() == QLatin1String("nuvra-auth"))
            TwitterClient::postAuthCallback(url);
        else if (main)
            main->openURL(url);
    }
}

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    // QStandardPaths and QSettings derive their locations from these names, so they are set before
    // other code can ask.
    QApplication::setOrganizationName(QStringLiteral("Nuvra"));
    QApplication::setApplicationName(QStringLiteral("Nuvra"));
    QApplication::setDesktopFileName(QStringLiteral("nuvra"));
    platform::LogSink::install();

    // The desktop starts a second copy to open a "nuvra-auth://" callback: hand the URLs to the
    // running instance and quit.
    const QList<QUrl> urls = SingleInstance::urlsFromArguments(QCoreApplication::arguments());
    const QString serverName = SingleInstance::defaultServerName();
    if (SingleInstance::forwardToRunningInstance(serverName, urls))
        return 0;

    installLayoutContent();
    installStartupProbe();
    ShellApplication shell(ShellApplication::Options{{}, serverName});
    if (!shell.launch(urls))
        return 1;
    const int result = app.exec();
    // Runs after the event loop has ended but while shell and app still exist, as both are
    // destroyed on return.
    platform::finishPoolWork();
    return result;
}

}  // namespace nuvra::shell
