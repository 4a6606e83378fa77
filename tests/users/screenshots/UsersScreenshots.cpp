// Renders the profile and list screens with the real widgets against the local service to PNG
// files, light and dark: the account's own profile, another's with "Follows you", the media grid,
// a list's members, the memberships sheet, the two edit forms and the missing-user state.
#include "app/Theme.h"
#include "layout/DesktopColumnNavigationController.h"
#include "model/Account.h"
#include "model/StoreConfiguration.h"
#include "platform/Keychain.h"
#include "platform/MemoryKeychainBackend.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/ServiceClientSetup.h"
#include "support/ServiceProcess.h"
#include "users/EditListViewController.h"
#include "users/EditProfileViewController.h"
#include "users/LoadUserProfileView.h"
#include "users/ManageUserListsViewController.h"
#include "users/UserListView.h"
#include "users/UserTweetsView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace nuvra;
using namespace nuvra::app;

namespace {

// Not a test: a picture is taken once the loads a screen starts have had their time.
void settle(int ms) {
    // Spins for the full span with no condition to end it early: on an empty queue processEvents
    // returns at once and the loop comes round again. The 10 ms cap on a pass lets the deadline be
    // checked even while events keep coming.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The path is printed only once the image is written, so standard output lists the pictures that
// were made.
void save(QWidget* widget, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (widget->grab().toImage().save(path))
        std::printf("%s\n", qPrintable(path));
}

// The screen name doubles as the display name; other fields stay as make() leaves them.
model::User userWith(const QString& id, const QString& screenName) {
    model::User user = model::User::make();
    user.setId(id);
    user.setScreenName(screenName);
    user.setName(screenName);
    return user;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value set by the caller wins, which lets the same program run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("NUVRA_SERVICE"))
        qputenv("NUVRA_SERVICE", NUVRA_SCREENSHOT_SERVICE);
    // Declared before the service, the application and the store, so it is destroyed after them
    // and the folder outlives the files they keep in it.
    QTemporaryDir home;
    for (const char* name : {"config", "data", "cache", "runtime"})
        QDir(home.path()).mkpath(QString::fromLatin1(name));
    // Qt's standard paths follow these variables on Linux. Pointing them into the temporary folder
    // keeps a run from reading or changing the user's own settings and data.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
    qputenv("NUVRA_REDUCED_MOTION", "1");
    // Installed before an account with its token is stored below, so the secrets stay in memory
    // and not in the system's keychain.
    platform::Keychain::shared().setBackend(std::make_shared<platform::MemoryKeychainBackend>());
    QApplication app(argc, argv);
    // With the argument "out" the first picture is out/users-profile-own-light.png; without one
    // the folder fixed at build time is used.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_USERS_SCREENSHOT_DIR);
    QDir().mkpath(folder);

    ServiceProcess service;
    // Stops before a picture is taken, as the screens would have nothing to load from. The message
    // goes to stderr, apart from the list of paths on stdout.
    if (!service.isRunning()) {
        std::fprintf(stderr, "the local service did not start: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    pointClientAtService(service);
    // Must precede openDefault(), which opens whatever configuration is the default at that
    // moment. The file lies in the data folder made above.
    store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
        home.filePath(QStringLiteral("data/default.realm")), settings::applicationStoreClasses()));
    const store::RealmRef realm = store::Realm::openDefault();
    // Id, screen name, token and secret are the service's own for its first account; the display
    // name is set here.
    const ServiceProcess::Credentials credentials = ServiceProcess::account(0);
    model::Account account = model::Account::make();
    account.setId(credentials.userId);
    account.setName(QStringLiteral("Nuvra Demo"));
    account.setScreenName(credentials.screenName);
    account.setProfileImageUrl(
        service.baseUrl().resolved(QUrl(QStringLiteral("media/avatar-nuvra_demo_normal.png"))).toString());
    account.setAccessToken(credentials.token);
    account.setAccessTokenSecret(credentials.tokenSecret);
    // From here on the variable holds what the store handed back, and the shots below capture it
    // by reference.
    account = model::Account::addToStore(*realm, account);

    // Built by hand with the account as its owner; the members shot and the list's edit form share
    // it.
    model::TwitterList qtFolks = model::TwitterList::make();
    qtFolks.setId(QStringLiteral("1600000000000000001"));
    qtFolks.setName(QStringLiteral("Qt folks"));
    qtFolks.setDesc(QStringLiteral("People who write Qt code"));
    qtFolks.setIsPrivate(false);
    qtFolks.setUser(userWith(account.id(), account.screenName()));

    // Each shot: what to push (or present) on a column, and how long its loads take.
    struct Shot {
        const char* name;
        // Returns a new screen; the loop below either pushes it on the column or, for a sheet,
        // shows it as it is.
        std::function<QWidget*(layout::DesktopColumnNavigationController&)> make;
        // True for a screen that is photographed by itself, at its own size, instead of inside the
        // column.
        bool sheet;
    };
    const QList<Shot> shots = {
        {"profile-own",
         [&](auto& host) {
             auto* screen = new users::LoadUserProfileView(account.screenName(), account, host.docked());
             screen->setScreenRoutes(&host);
             screen->setRoutes(&host);
             return screen;
         },
         false},
        {"profile-follows-you",
         [&](auto& host) {
             auto* screen = new users::LoadUserProfileView(QStringLiteral("ada_lovelace"), account, host.docked());
             screen->setScreenRoutes(&host);
             screen->setRoutes(&host);
             return screen;
         },
         false},
        {"profile-missing",
         [&](auto& host) {
             // The three profile shots use one class and differ in the screen name, which the view
             // has to look up itself; here the lookup finds nobody.
             auto* screen = new users::LoadUserProfileView(QStringLiteral("nobody_at_all"), account, host.docked());
             screen->setScreenRoutes(&host);
             return screen;
         },
         false},
        {"media-grid",
         [&](auto& host) {
             auto* screen = new users::UserTweetsView(
                 account, userWith(QStringLiteral("1000000002"), QStringLiteral("ada_lovelace")));
             screen->setRoutes(&host);
             // The tab is chosen before the view is pushed and shown, so the waiting time goes to
             // the media grid.
             screen->showTab(users::UserTweetsView::media);
             return screen;
         },
         false},
        {"list-members",
         [&](auto& host) {
             auto* screen = new users::UserListView(account, users::UserListType::members(qtFolks));
             screen->setRoutes(&host);
             return screen;
         },
         false},
        {"memberships",
         [&](auto&) {
             return new users::ManageUserListsViewController(
                 account, userWith(QStringLiteral("1000000003"), QStringLiteral("grace_hopper")));
         },
         true},
        {"edit-list", [&](auto&) { return new users::EditListViewController(account, qtFolks); }, true},
        {"edit-profile", [&](auto&) { return new users::EditProfileViewController(account); }, true},
    };
    // Screens are built anew for each style, after the style is set: 8 shots in 2 styles give 16
    // pictures.
    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        Theme::setStyle(false, style);
        const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const Shot& shot : shots) {
            layout::DesktopColumnNavigationController host(account, true);
            host.resize(420, 820);
            // An empty widget goes below the screen, so that the screen is not alone on the stack.
            // The qualified name calls the base class's push directly, past whatever the column
            // declares under that name.
            host.kit::NavigationStack::push(new QWidget, false);
            QWidget* screen = shot.make(host);
            if (shot.sheet) {
                screen->resize(480, 600);
                screen->show();
                settle(1500);
                save(screen, folder, QStringLiteral("users-") + QString::fromLatin1(shot.name) + suffix);
                // A sheet was never handed to the column, so it is deleted here, after its picture
                // is saved.
                delete screen;
                continue;
            }
            host.kit::NavigationStack::push(screen, false);
            host.QWidget::show();
            settle(1500);
            // Grabs the whole column, so the picture includes what it draws around the screen.
            save(&host, folder, QStringLiteral("users-") + QString::fromLatin1(shot.name) + suffix);
        }
    }
    return 0;
}
