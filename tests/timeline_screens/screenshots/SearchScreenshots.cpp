// Renders the search column with its trends, the results in their three segments, the
// trends-location picker (both levels) and the bookmarks column, light and dark, with the real
// widgets against the local service.
#include "app/Theme.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/DesktopColumnNavigationController.h"
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/StoreConfiguration.h"
#include "platform/Keychain.h"
#include "platform/MemoryKeychainBackend.h"
#include "settings/StoreClasses.h"
#include "kit/NavigationStack.h"
#include "store/Realm.h"
#include "support/ServiceClientSetup.h"
#include "support/ServiceProcess.h"
#include "timelines/BookmarkStore.h"
#include "timeline_screens/SearchResultView.h"
#include "timeline_screens/SearchShortcutsViewController.h"
#include "timeline_screens/SearchView.h"
#include "timeline_screens/TrendsSettingsViewController.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

using namespace nuvra;

namespace {

// Not a test: a picture is taken once the loads a screen starts have had their time.
void settle(int ms) {
    // Events are delivered for the whole of ms instead of sleeping through it, so replies, timers
    // and repaints are handled meanwhile. The wait does not end early: settle(800) takes 800 ms
    // even when the screen is ready sooner.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Grabbing renders the widget and its children into a pixmap, so it works on the offscreen
// platform too. The path is printed once the file is written, which makes standard output the list
// of the pictures made.
void save(QWidget* widget, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (widget->grab().save(path))
        std::printf("%s\n", qPrintable(path));
}

// Builds the service's first account in the default store, together with two saved searches for
// the search column. The default configuration has to be set and the service running before this
// is called.
model::Account storeAccount(const ServiceProcess& service) {
    const auto credentials = ServiceProcess::account(0);
    const store::RealmRef realm = store::Realm::openDefault();
    model::Account account = model::Account::make();
    account.setId(credentials.userId);
    account.setName(QStringLiteral("Nuvra Demo"));
    account.setScreenName(credentials.screenName);
    account.setProfileImageUrl(
        service.baseUrl().resolved(QUrl(QStringLiteral("media/avatar-nuvra_demo_normal.png"))).toString());
    account.setAccessToken(credentials.token);
    account.setAccessTokenSecret(credentials.tokenSecret);
    // The saved searches are looked up by the id of the stored account, so the account goes in
    // first.
    model::Account stored = model::Account::addToStore(*realm, account);
    model::AccountSavedSearches searches = model::AccountSavedSearches::getOrCreate(*realm, stored.id());
    realm->safeWrite([&] {
        // The query text doubles as id and name, which keeps the two ids distinct without a
        // counter.
        for (const char* query : {"qt news", "from:ada_lovelace"}) {
            model::TwitterSavedSearch saved = model::TwitterSavedSearch::make();
            saved.setId(QString::fromLatin1(query));
            saved.setName(QString::fromLatin1(query));
            saved.setQuery(QString::fromLatin1(query));
            searches.searches().append(saved);
        }
    });
    return stored;
}

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when QApplication is constructed, so this has to come before
    // it. A value already in the environment wins, here and in the next two settings, so a caller
    // can pick another platform or service.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("NUVRA_SERVICE"))
        qputenv("NUVRA_SERVICE", NUVRA_SCREENSHOT_SERVICE);
    if (qEnvironmentVariableIsEmpty("NUVRA_SOURCE_DIR"))
        qputenv("NUVRA_SOURCE_DIR", NUVRA_SCREENSHOT_SOURCE_DIR);
    // Declared before the application and the service, so it is destroyed after both: the store's
    // file and the folders below stay in place until they are gone.
    QTemporaryDir home;
    for (const char* name : {"config", "data", "cache", "runtime"})
        QDir(home.path()).mkpath(QString::fromLatin1(name));
    // The XDG rules want the runtime folder to be open to its owner alone, and Qt checks its
    // permissions.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The four XDG variables move settings, data, cache and runtime files into the temporary
    // folder, so the pictures don't depend on the desktop user's own files.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
    qputenv("NUVRA_REDUCED_MOTION", "1");
    // The backend is in place before storeAccount gives the account its tokens.
    platform::Keychain::shared().setBackend(std::make_shared<platform::MemoryKeychainBackend>());
    QApplication app(argc, argv);
    // The first argument names the output folder; without one, the folder compiled in is used.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_SEARCH_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    ServiceProcess service;
    // Without the service there is nothing to picture, so the run ends with 1 before any store is
    // opened.
    if (!service.isRunning()) {
        std::fprintf(stderr, "the local service did not start: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    pointClientAtService(service);
    // storeAccount opens the default realm, so the configuration must be set before it runs. The
    // file lies in the data folder made above.
    store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
        home.filePath(QStringLiteral("data/default.realm")), settings::applicationStoreClasses()));
    const model::Account account = storeAccount(service);
    // No position source here: the trends are the world's.
    timeline_screens::SearchShortcutsViewController::setPositionSourceFactory([](QObject*) { return nullptr; });
    // The base URL ends in a slash, so "pages/" is appended straight to it.
    const QString pages = service.baseUrl().toString() + QStringLiteral("pages/");
    for (const char* page : {"picture.png", "failing.html", "cafe.html", "article.html"})
        timelines::bookmarks::addLink(account.id(), QUrl(pages + QString::fromLatin1(page)));

    for (const app::ThemeStyle style : {app::ThemeStyle::Light, app::ThemeStyle::Dark}) {
        // The style is set before the blocks below build their widgets. Each block makes its own
        // and drops them at its closing brace, so none is carried over from the light round to the
        // dark one.
        app::Theme::setStyle(false, style);
        const QString suffix = style == app::ThemeStyle::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");

        // The search column with its saved searches and trends, then the results of a search.
        {
            layout::DesktopColumnNavigationController host(account, false);
            host.resize(420, 760);
            host.push(layout::makeColumnViewController(host, model::ColumnType::plain(model::ColumnType::Kind::search),
                                                       std::nullopt, account));
            // The qualified name picks QWidget's show whatever the controller itself declares
            // under that name.
            host.QWidget::show();
            settle(800);
            save(&host, folder, QStringLiteral("search") + suffix);
            host.showSearch(QStringLiteral("nuvra"));
            // The cast gives null when the top screen is not a result view; the loop condition
            // then skips the three result pictures and the run goes on.
            auto* results = qobject_cast<timeline_screens::SearchResultView*>(host.topScreen());
            const char* names[] = {"results-recent", "results-popular", "results-people"};
            // The segment index and the file name run in step: 0 is recent, 1 popular, 2 people.
            // Each segment gets its own wait after the switch.
            for (int segment = 0; results && segment < 3; ++segment) {
                results->filters()->setCurrentIndex(segment);
                settle(1200);
                save(&host, folder, QString::fromLatin1(names[segment]) + suffix);
            }
        }
        // The trends-location picker, both levels.
        {
            kit::NavigationStack stack;
            stack.resize(360, 520);
            auto* picker = new timeline_screens::TrendsSettingsViewController(account);
            stack.push(picker, false);
            stack.show();
            settle(600);
            save(&stack, folder, QStringLiteral("trends-location") + suffix);
            const auto& locations = picker->locations();
            // One country is enough to show the second level. Worldwide comes first but has no
            // towns, so it is passed over; Germany is next, its towns are pushed and pictured, and
            // the break ends the search.
            for (const settings::Location& country : locations) {
                if (!picker->subLocations().contains(country.woeId))
                    continue;
                stack.push(new timeline_screens::TrendsSublocationViewController(
                               country, picker->subLocations().value(country.woeId)),
                           false);
                settle(300);
                save(&stack, folder, QStringLiteral("trends-location-towns") + suffix);
                break;
            }
        }
        // The bookmarks column: links with the titles the pages give, and the failed ones.
        {
            layout::DesktopColumnNavigationController host(account, false);
            host.resize(420, 760);
            host.push(layout::makeColumnViewController(
                host, model::ColumnType::plain(model::ColumnType::Kind::bookmarks), std::nullopt, account));
            host.QWidget::show();
            // Longer than the search column's first wait, as the titles come from the linked
            // pages.
            settle(1200);
            save(&host, folder, QStringLiteral("bookmarks") + suffix);
        }
    }
    return 0;
}
