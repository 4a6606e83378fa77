// Renders an account's main window in the touch layouts, the tablet's three columns and the
// phone's tabs with and without the menu, and a floating column over each, each layout with a
// success or an error banner too, with the light and the dark palette, to PNG files for the eye. The account, its lists and saved searches are written
// into a store in a temporary folder.
#include "platform/Keychain.h"
#include "platform/MemoryKeychainBackend.h"
#include "app/Theme.h"
#include "layout/FloatingNavigationViewController.h"
#include "layout/InterfaceIdiom.h"
#include "layout/ColumnLayoutViewController.h"
#include "layout/PhoneLayoutViewController.h"
#include "layout/TabViewController.h"
#include "layout/TabletLayoutViewController.h"
#include "layout/TabsViewController.h"
#include "layout/MainViewController.h"
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/StoreClasses.h"
#include "platform/SettingsKeys.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

using namespace nuvra::app;
using namespace nuvra::settings;

using namespace nuvra;
using model::ColumnType;
using Kind = model::ColumnType::Kind;

namespace {

// Not a test: a picture is taken once the animations and loads a screen starts have had their time.
void settle(int ms) {
    // Runs the event loop until the deadline instead of sleeping, because timers, loads and paints
    // only advance while events are handled. Nothing here checks that a load is done; the time
    // given is the only guarantee.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Builds the account and hands back its stored form, the one every window of the run is made from.
// The lists and saved searches are looked up by the stored account's id, so the account has to be
// in the store first.
model::Account makeAccount(store::Realm& realm) {
    model::Account account = model::Account::make();
    account.setId(QStringLiteral("1000000001"));
    account.setName(QStringLiteral("Nuvra Demo"));
    account.setScreenName(QStringLiteral("nuvra_demo"));
    account.setAccessToken(QStringLiteral("token"));
    account.setAccessTokenSecret(QStringLiteral("secret"));
    model::Account stored = model::Account::addToStore(realm, account);
    const model::AccountLists lists = model::AccountLists::getOrCreate(realm, stored.id());
    const model::AccountSavedSearches searches = model::AccountSavedSearches::getOrCreate(realm, stored.id());
    model::writeOrLog(realm, "screenshot fixture", [&] {
        int n = 0;
        for (const char* name : {"Qt folks", "Mathematics", "Reading list"}) {
            model::TwitterList list = model::TwitterList::make();
            // The counter runs on through both loops: the lists end in 1, 2 and 3, and the
            // searches, on their own base, in 4 and 5. No two ids of a kind are the same.
            list.setId(QString::number(1600000000000000001LL + n++));
            list.setName(QString::fromLatin1(name));
            list.setSlug(QString::fromLatin1(name).toLower());
            lists.lists().append(list);
        }
        for (const char* query : {"#nuvra", "from:ada_lovelace"}) {
            model::TwitterSavedSearch search = model::TwitterSavedSearch::make();
            search.setId(QString::number(1610000000000000001LL + n++));
            search.setName(QString::fromLatin1(query));
            search.setQuery(QString::fromLatin1(query));
            searches.searches().append(search);
        }
        // These four become the columns and tabs in the pictures. Bookmarks is left out on purpose
        // of the floating pictures: main asks for it later, and a kind without a column is shown
        // floating.
        for (const Kind kind : {Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes})
            stored.columns().append(model::Column::make(ColumnType::plain(kind)));
    });
    return stored;
}

bool save(QWidget& widget, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    // Grabbing renders the widget itself, so it works without a visible screen, and the .png
    // ending of the name picks the format. A failed write prints no path and counts as 0 in main's
    // total.
    if (!widget.grab().save(path))
        return false;
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Posts the message the way the app announces an outcome; whichever banner is listening at that
// moment shows it.
void announce(const char* name, const QString& message) {
    nuvra::platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr,
                                                              {{QStringLiteral("message"), message}});
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which reads the variable once. A platform the
    // caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared first and so destroyed last: the folder is deleted only after the store and the
    // application that use it are gone.
    QTemporaryDir home;
    // Settings, store and caches of this run stay in a folder of their own.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    // Replaced before the account is made, so the run's keychain entries stay in memory.
    nuvra::platform::Keychain::shared().setBackend(std::make_shared<nuvra::platform::MemoryKeychainBackend>());
    QApplication app(argc, argv);
    // QApplication has by now taken the options it knows out of argc and argv, so the first
    // argument left is the folder.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_TOUCH_SCREENSHOT_DIR);
    QDir().mkpath(folder);

    // A result that tests true is an error here, and the run ends before any window is built.
    if (model::StoreConfiguration::configureDefaultStore(home.filePath(QStringLiteral("default.realm")),
                                                         applicationStoreClasses()))
        return 1;
    const store::RealmRef realm = model::openStore();
    if (!realm)
        return 1;
    const model::Account account = makeAccount(*realm);
    auto& defaults = nuvra::platform::UserDefaults::standard();
    // Set before the first window, so that moves end at once and a picture shows the final
    // position.
    defaults.setValue(QStringLiteral("reduceMotion"), true);
    // Nothing is refreshed: no service is configured.
    int written = 0;
    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        // The palette is set before the windows of this pass are built, and each pass builds new
        // ones.
        Theme::setStyle(false, style);
        const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("dark") : QStringLiteral("light");

        // The idiom decides which layout widget the main window makes, so it is set before the
        // window is constructed. The block below destroys the tablet window before the idiom
        // changes to the phone.
        layout::setInterfaceIdiom(layout::InterfaceIdiom::tablet);
        {
            layout::MainViewController main(account);
            main.resize(1280, 800);
            main.show();
            settle(800);
            written += save(main, folder, QStringLiteral("tablet-columns-%1.png").arg(suffix));
            // If the layout is not the tablet's, the three pictures inside are skipped and the
            // total at the end falls short.
            if (auto* tablet = qobject_cast<layout::TabletLayoutViewController*>(main.layoutWidget())) {
                layout::ColumnLayoutViewController* columns = tablet->columnsViewController();
                announce("EventObserver_success", QStringLiteral("Bookmarked"));
                settle(300);
                written += save(main, folder, QStringLiteral("tablet-banner-%1.png").arg(suffix));
                // Taken away so that the next picture shows the floating column without the
                // success banner.
                columns->eventAlertView()->hideAlert();
                columns->showColumn(ColumnType::plain(Kind::bookmarks));
                settle(300);
                written += save(main, folder, QStringLiteral("tablet-floating-%1.png").arg(suffix));
                announce("EventObserver_error", QStringLiteral("Cannot block @nuvra_demo"));
                settle(300);
                written += save(main, folder, QStringLiteral("tablet-floating-banner-%1.png").arg(suffix));
            }
        }
        layout::setInterfaceIdiom(layout::InterfaceIdiom::phone);
        {
            layout::MainViewController main(account);
            main.resize(390, 800);
            main.show();
            settle(800);
            written += save(main, folder, QStringLiteral("phone-tabs-%1.png").arg(suffix));
            if (auto* phone = qobject_cast<layout::PhoneLayoutViewController*>(main.layoutWidget())) {
                announce("EventObserver_error", QStringLiteral("Cannot post the Tweet"));
                settle(300);
                written += save(main, folder, QStringLiteral("phone-banner-%1.png").arg(suffix));
                // On the phone the banner belongs to the current tab, and there may be no current
                // tab.
                if (layout::TabViewController* tab = phone->tabsViewController()->currentViewController())
                    tab->eventAlertView()->hideAlert();
                phone->openMenu();
                settle(300);
                written += save(main, folder, QStringLiteral("phone-menu-%1.png").arg(suffix));
                // Calls the handler of a menu choice directly, with no touch on the menu.
                phone->menuDidSelectColumnType(phone->menuViewController(), ColumnType::plain(Kind::bookmarks));
                settle(300);
                written += save(main, folder, QStringLiteral("phone-floating-%1.png").arg(suffix));
            }
        }
    }
    // Two palettes times four tablet and four phone pictures make 16. A failed write or a layout
    // of another type lowers the sum and gives exit code 1.
    return written == 16 ? 0 : 1;
}
