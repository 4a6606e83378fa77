// Renders the settings window on each of its panes, the theme pane's colour wheel, the filters
// screen with filters of the three kinds, light and dark, and a column before and after a theme
// change, to PNG files for the eye. Everything is written into a store in a temporary folder.
#include "api/ApiSettings.h"
#include "api/JSON.h"
#include "app/Theme.h"
#include "app/UserActivity.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/DesktopColumnNavigationController.h"
#include "model/Account.h"
#include "model/Column.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "platform/Keychain.h"
#include "platform/MemoryKeychainBackend.h"
#include "platform/Settings.h"
#include "settings/MuteFilters.h"
#include "settings/StoreClasses.h"
#include "settings_screens/FiltersViewController.h"
#include "settings_screens/SettingsForm.h"
#include "settings_screens/ThemeSettingViewController.h"
#include "shell/SettingsSceneDelegate.h"
#include "store/Realm.h"
#include "support/HomeTimelineFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace nuvra;
using namespace nuvra::app;

namespace {

// Not a test: a picture is taken once the work a screen starts has had its time.
void settle(int ms) {
    // The wait lasts its full time even when nothing is pending; each pass handles events for up
    // to about 10 ms, then looks at the deadline again.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Counts the pictures that reached the disk; main compares it with the number it expects to choose
// the exit code.
int written = 0;

// The widget is rendered straight into a pixmap, so this works on the offscreen platform too. A
// picture that cannot be saved prints nothing and stops nothing: it is missing from the count,
// which makes the run fail at the end.
void save(QWidget* widget, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (widget->grab().save(path)) {
        ++written;
        qInfo("%s", qPrintable(path));
    }
}

// Fills the store with two accounts and gives the first a home timeline column and five filters:
// three keywords, one user, one client. The returned account is the stored one.
model::Account makeAccount(store::Realm& realm) {
    model::Account account = model::Account::make();
    account.setId(QStringLiteral("1000000001"));
    account.setName(QStringLiteral("Nuvra Demo"));
    account.setScreenName(QStringLiteral("nuvra_demo"));
    model::Account stored = model::Account::addToStore(realm, account);
    model::Account second = model::Account::make();
    second.setId(QStringLiteral("1000000002"));
    second.setName(QStringLiteral("Ada"));
    second.setScreenName(QStringLiteral("ada_lovelace"));
    model::Account::addToStore(realm, second);
    // Each filter carries this id, so all of them belong to the first account and none to the
    // second.
    const QString id = stored.id();
    // The column goes onto the stored account, not the local one it was made from, and together
    // with the filters in a single write.
    realm.safeWrite([&] {
        stored.columns().append(model::Column::make(model::ColumnType::plain(model::ColumnType::Kind::hometimeline)));
        for (const char* word : {"spoilers", "#crypto", "giveaway"})
            realm.add(settings::KeywordFilter::make(id, QString::fromLatin1(word)).object());
        realm.add(settings::UserFilter::make(id, QStringLiteral("77"), QStringLiteral("loud_account")).object());
        realm.add(settings::ClientFilter::make(
                      id, QStringLiteral("<a href=\"https://example.org\" rel=\"nofollow\">AutoPoster 3000</a>"))
                      .object());
    });
    return stored;
}

} // namespace

int main(int argc, char** argv) {
    // QApplication reads the platform when it is constructed, so this has to come before it. A
    // platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("NUVRA_REDUCED_MOTION", "1");
    // Declared before the application and the store, so it is destroyed after them and the folder
    // goes only once they are done with it.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    platform::Keychain::shared().setBackend(std::make_shared<platform::MemoryKeychainBackend>());
    QApplication app(argc, argv);
    // QApplication has already taken its own options out of argc and argv: with "-platform
    // offscreen shots", argv[1] is "shots" here.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_SETTINGS_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // A true result means failure. This must succeed before openStore, which is given no path of
    // its own.
    if (model::StoreConfiguration::configureDefaultStore(home.filePath(QStringLiteral("default.realm")),
                                                         settings::applicationStoreClasses()))
        return 1;
    const store::RealmRef realm = model::openStore();
    // Nothing answers here: columns show what the store holds.
    api::ApiSettings::setCurrent(api::ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9/"))));
    const model::Account account = makeAccount(*realm);
    platform::settings::setCurrentAccount(account.id());

    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        // The style is set before the scene is built, so each pass pictures screens created under
        // it.
        Theme::setStyle(false, style);
        const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        shell::SettingsSceneDelegate scene;
        scene.connect(
            app::UserActivity{app::ActivityTypes::kSettings, {{app::ActivityKeys::kAccountId, account.id()}}});
        QWidget* window = scene.window();
        if (!window)
            return 1;
        const QStringList panes = shell::SettingsSceneDelegate::paneTitles();
        for (int pane = 0; pane < panes.size(); ++pane) {
            scene.showPane(pane);
            scene.paneList()->setCurrentRow(pane);
            settle(200);
            // A title of two words such as "Two Words" would give "settings-two-words-dark.png" in
            // the dark pass; the suffix keeps the passes from overwriting each other.
            save(window, folder, QStringLiteral("settings-") + panes[pane].toLower().replace(' ', '-') + suffix);
        }
        // The colour wheel, scrolled into view on the theme pane.
        scene.paneList()->setCurrentRow(3);
        settle(100);
        // If another screen is at the root of the stack, no wheel picture is taken and the final
        // count comes out short.
        if (auto* themePane =
                qobject_cast<settings_screens::ThemeSettingViewController*>(scene.stack()->rootScreen())) {
            themePane->form()->ensureWidgetVisible(themePane->tintRow());
            settle(100);
            save(window, folder, QStringLiteral("settings-color-wheel") + suffix);
        }
        // The filters screen as a column.
        layout::DesktopColumnNavigationController host(account, true);
        host.resize(420, 600);
        host.push(layout::makeColumnViewController(host, model::ColumnType::plain(model::ColumnType::Kind::filters),
                                                   std::nullopt, account));
        // Qualified so that QWidget's own show runs, whatever the controller's class calls show.
        host.QWidget::show();
        settle(200);
        save(&host, folder, QStringLiteral("filters-column") + suffix);
    }

    // A column before and after a theme change to dark.
    Theme::setStyle(false, ThemeStyle::Light);
    const std::vector<model::Status> statuses =
        model::Status::fromJsonArray(api::JSON::fromData(homeTimelineFixture(20)), account.id());
    realm->safeWrite([&] {
        model::HomeTimeline timeline = model::HomeTimeline::make(account.id());
        timeline.setLastUpdate(QDateTime::currentDateTimeUtc());
        realm->add(timeline.object(), store::UpdatePolicy::Modified);
        // The timeline is looked up again after being added, in the same write, so that the
        // statuses are appended to the stored list. The result is used unchecked, which relies on
        // the add coming first.
        store::List list = model::HomeTimeline::find(*realm, account.id()).statuses().list();
        for (const model::Status& status : statuses)
            list.append(status.object());
    });
    layout::DesktopColumnNavigationController column(account, true);
    column.resize(420, 700);
    column.push(layout::makeColumnViewController(
        column, model::ColumnType::plain(model::ColumnType::Kind::hometimeline), std::nullopt, account));
    column.QWidget::show();
    settle(400);
    save(&column, folder, QStringLiteral("column-before-theme-change"));
    // The column stays open across the change, so the second picture shows live widgets restyled,
    // not a column built in dark.
    Theme::setStyle(false, ThemeStyle::Dark);
    settle(200);
    save(&column, folder, QStringLiteral("column-after-theme-change"));
    // Each of the two styles gives nine pictures, the wheel, the filters column and seven panes,
    // and the theme change adds two: 20 in all. Adding or removing a pane means changing the nine.
    return written == 2 * 9 + 2 ? 0 : 1;
}
