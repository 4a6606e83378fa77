// Renders the application's own screens with the real windows, light and dark, to PNG files for the
// eye: the welcome screen, the main window of a signed-in account with its columns filled by the
// local service, the same with the keyboard's focus in a column's list, the account selector opened
// from the sidebar, a success and an error banner, and an error banner too long for one line.
// Settings, store and keychain of the run live in a temporary folder.
#include "platform/Settings.h"
#include "platform/Keychain.h"
#include "platform/MemoryKeychainBackend.h"
#include "app/Theme.h"
#include "shell/AppDelegate.h"
#include "shell/MainSceneDelegate.h"
#include "shell/ResolveAccount.h"
#include "shell/SceneSessions.h"
#include "layout/AccountView.h"
#include "layout/ExtendedSidebarViewController.h"
#include "model/Column.h"
#include "model/Announcements.h"
#include "model/StoreAccess.h"
#include "platform/ThreadPools.h"
#include "kit/Popover.h"
#include "kit/TableView.h"
#include "timeline_screens/TimelineView.h"
#include "support/ServiceClientSetup.h"
#include "support/ServiceProcess.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace nuvra::app;

using namespace nuvra;
using namespace nuvra::shell;

namespace {

// Not a test: a picture is taken once the animations and loads a screen starts have had their time.
void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool save(const QPixmap& picture, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    if (picture.isNull() || !picture.save(path))
        return false;
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The window with the popups that float over it (a popover is a window of its own).
QPixmap grabWithPopups(QWidget* window) {
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    for (auto* popover : window->findChildren<nuvra::kit::Popover*>())
        if (popover->isVisible())
            painter.drawPixmap(popover->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), popover->grab());
    return picture;
}

// As sign-in stores them: with the picture the service's profile names.
QString avatarUrl(const ServiceProcess& service, const QString& screenName) {
    return service.baseUrl().resolved(QUrl(QStringLiteral("media/avatar-%1_normal.png").arg(screenName))).toString();
}

model::Account storeSignedInAccount(const ServiceProcess& service, const ServiceProcess::Credentials& credentials) {
    const store::RealmRef realm = model::openStore();
    model::Account account = model::Account::make();
    account.setId(credentials.userId);
    account.setName(QStringLiteral("Nuvra Demo"));
    account.setScreenName(credentials.screenName);
    account.setProfileImageUrl(avatarUrl(service, credentials.screenName));
    account.setAccessToken(credentials.token);
    account.setAccessTokenSecret(credentials.tokenSecret);
    model::Account stored = model::Account::addToStore(*realm, account);
    model::writeOrLog(*realm, "screenshot fixture", [&] {
        for (const model::ColumnType::Kind kind :
             {model::ColumnType::Kind::hometimeline, model::ColumnType::Kind::mentions, model::ColumnType::Kind::likes})
            stored.columns().append(model::Column::make(model::ColumnType::plain(kind)));
    });
    // A second account, so the selector lists more than one.
    model::Account other = model::Account::make();
    other.setId(QStringLiteral("1000000002"));
    other.setName(QStringLiteral("Ada Lovelace"));
    other.setScreenName(QStringLiteral("ada_lovelace"));
    other.setProfileImageUrl(avatarUrl(service, other.screenName()));
    other.setAccessToken(QStringLiteral("unused"));
    other.setAccessTokenSecret(QStringLiteral("unused"));
    model::Account::addToStore(*realm, other);
    return stored;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("NUVRA_SERVICE"))
        qputenv("NUVRA_SERVICE", NUVRA_SCREENSHOT_SERVICE);
    QTemporaryDir home;
    for (const char* name : {"config", "data", "cache", "runtime"})
        QDir(home.path()).mkpath(QString::fromLatin1(name));
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
    nuvra::platform::Keychain::shared().setBackend(std::make_shared<nuvra::platform::MemoryKeychainBackend>());
    qputenv("NUVRA_REDUCED_MOTION", "1");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_SHELL_SCREENSHOT_DIR);
    QDir().mkpath(folder);

    ServiceProcess service;
    if (!service.isRunning()) {
        std::fprintf(stderr, "the local service did not start: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    pointClientAtService(service);

    AppDelegate delegate;
    AppDelegate::Options options;
    options.storePath = home.filePath(QStringLiteral("data/default.realm"));
    options.pluginPath = QStringLiteral(NUVRA_SCREENSHOT_PLUGIN);
    if (!delegate.didFinishLaunching(options))
        return 1;

    int written = 0;
    {
        SceneSessions sessions;
        model::Account account;
        for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
            Theme::setStyle(false, style);
            const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("dark") : QStringLiteral("light");

            platform::settings::setCurrentAccount(QString());
            auto* welcome = qobject_cast<MainSceneDelegate*>(sessions.activate(std::nullopt));
            welcome->window()->resize(1300, 860);
            settle(600);
            written += save(welcome->window()->grab(), folder, QStringLiteral("welcome-%1.png").arg(suffix));
            welcome->window()->close();

            if (account.isNull())
                account = storeSignedInAccount(service, ServiceProcess::account(0));
            platform::settings::setCurrentAccount(account.id());
            auto* main = qobject_cast<MainSceneDelegate*>(sessions.activate(std::nullopt));
            DesktopWindow* window = main->window();
            window->resize(1500, 900);
            settle(4000); // the first refresh of every column, and the sidebar's first appearance
            written += save(window->grab(), folder, QStringLiteral("main-%1.png").arg(suffix));

            // The keyboard's place in a list with no selected row, as after a Tab press.
            window->activateWindow();
            QApplication::setActiveWindow(window);
            for (QDeadlineTimer wait(3000); !window->isActiveWindow() && !wait.hasExpired();)
                settle(50);
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            if (auto* column = window->findChild<timeline_screens::TimelineView*>()) {
                column->tableView()->clearFocus();
                column->tableView()->setFocus(Qt::TabFocusReason);
            }
            settle(300);
            written += save(window->grab(), folder, QStringLiteral("keyboard-focus-%1.png").arg(suffix));

            if (auto* sidebar = window->findChild<layout::ExtendedSidebarViewController*>()) {
                QTest::mouseClick(sidebar->accountView(), Qt::LeftButton);
                settle(600);
                written += save(grabWithPopups(window), folder, QStringLiteral("account-selector-%1.png").arg(suffix));
                for (auto* popover : window->findChildren<nuvra::kit::Popover*>())
                    popover->close();
                settle(200);
            }

            model::Announcements::postSuccess(QStringLiteral("Tweet sent"));
            settle(500);
            written += save(window->grab(), folder, QStringLiteral("banner-success-%1.png").arg(suffix));
            model::Announcements::postError(QStringLiteral("Cannot send message"));
            settle(500);
            written += save(window->grab(), folder, QStringLiteral("banner-error-%1.png").arg(suffix));
            model::Announcements::postError(
                QStringLiteral("Cannot post tweet: the service refused it. It is kept in Drafts."));
            settle(500);
            written += save(window->grab(), folder, QStringLiteral("banner-long-error-%1.png").arg(suffix));
            window->close();
            settle(100);
        }
    }
    nuvra::platform::finishPoolWork();
    return written == 12 ? 0 : 1;
}
