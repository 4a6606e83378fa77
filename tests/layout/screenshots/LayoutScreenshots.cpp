// Renders an account's main window in the column layout and in the compact layout, and the columns
// editor, with the light and the dark palette, to PNG files for the eye. The account, its lists and
// saved searches are written into a store in a temporary folder.
#include "platform/Keychain.h"
#include "platform/MemoryKeychainBackend.h"
#include "app/Theme.h"
#include "layout/ColumnsEditorViewController.h"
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
    // Spins the event loop instead of sleeping, because timers, animations and repaints are
    // delivered on this thread and would stand still during a sleep. The 10 ms cap makes each pass
    // return to check the deadline; a single slow handler can still overrun it.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Returns the object handed back by addToStore rather than the local one, so the lists, searches
// and columns are tied to the stored account's id.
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
            // The counter runs on across both loops, so the lists get ids ending in 1, 2 and 3 and
            // the searches start at n = 3, with ids ending in 4 and 5. The LL suffix keeps the
            // arithmetic in 64 bits.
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
        // The columns are appended in the order given here.
        for (const Kind kind : {Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes})
            stored.columns().append(model::Column::make(ColumnType::plain(kind)));
    });
    return stored;
}

// Announces an outcome as a user action does; every banner shows it.
void announce(const QString& name, const QString& message) {
    nuvra::platform::NotificationCenter::defaultCenter().post(name, nullptr, {{QStringLiteral("message"), message}});
}

// Draws the widget into a pixmap, so no visible screen is needed. The path is printed only once
// the file is written, and the result is added to the count in main.
bool save(QWidget& widget, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    if (!widget.grab().save(path))
        return false;
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already set by the caller wins; unset and empty both fall back to offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application and the store handle, so it is destroyed after them and the
    // folder outlives its users.
    QTemporaryDir home;
    // Settings, store and caches of this run stay in a folder of their own.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    // Installed before the account is made, so the run's keychain use goes to this backend.
    nuvra::platform::Keychain::shared().setBackend(std::make_shared<nuvra::platform::MemoryKeychainBackend>());
    QApplication app(argc, argv);
    // Read after QApplication has taken its own options out of argc and argv, so argv[1] is the
    // first argument left over. The fallback macro must expand to a string literal.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_LAYOUT_SCREENSHOT_DIR);
    QDir().mkpath(folder);

    // A result that converts to true means failure here. The default store has to be configured
    // before openStore is called.
    if (model::StoreConfiguration::configureDefaultStore(home.filePath(QStringLiteral("default.realm")),
                                                         applicationStoreClasses()))
        return 1;
    const store::RealmRef realm = model::openStore();
    if (!realm)
        return 1;
    const model::Account account = makeAccount(*realm);
    auto& defaults = nuvra::platform::UserDefaults::standard();
    // Nothing is refreshed: no service is configured.
    int written = 0;
    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        // Set before the views of this pass are built, so they start out with the palette.
        Theme::setStyle(false, style);
        const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("dark") : QStringLiteral("light");

        // Both settings are written before the window is constructed. The light pass leaves
        // compact mode on and a sidebar size of 90, so without this reset the dark strip picture
        // would start from those values.
        defaults.setValue(QString(nuvra::platform::SettingsKeys::kUseCompactLayout), false);
        defaults.remove(QString(nuvra::platform::SettingsKeys::kSidebarSize));
        {
            // The inner scope destroys this window before the settings change for the next one,
            // and leaves a single main window alive to receive the announcement.
            layout::MainViewController main(account);
            main.resize(1700, 900);
            main.show();
            settle(1100); // the sidebar's first-appearance fade
            // Posted once the window has settled, so the picture shows the banner and not the
            // fade.
            announce(QStringLiteral("EventObserver_success"), QStringLiteral("Added to bookmarks"));
            settle(500); // the banner's slide
            written += save(main, folder, QStringLiteral("main-strip-%1.png").arg(suffix));
        }
        defaults.setValue(QString(nuvra::platform::SettingsKeys::kUseCompactLayout), true);
        defaults.setValue(QString(nuvra::platform::SettingsKeys::kSidebarSize), 90.0);
        {
            layout::MainViewController main(account);
            main.resize(900, 800);
            main.show();
            settle(1100);
            announce(QStringLiteral("EventObserver_error"), QStringLiteral("Cannot send message"));
            settle(500);
            written += save(main, folder, QStringLiteral("main-compact-%1.png").arg(suffix));
        }
        {
            // Built while the compact setting is still on, and photographed without an
            // announcement.
            layout::ColumnsEditorViewController editor(account);
            editor.resize(440, 1000);
            editor.show();
            settle(300);
            written += save(editor, folder, QStringLiteral("columns-editor-%1.png").arg(suffix));
        }
    }
    // Two palettes times three pictures makes six; adding a picture means raising this number. A
    // failed save doesn't stop the run: the remaining pictures are still taken, but a count of 5
    // exits with 1.
    return written == 6 ? 0 : 1;
}
