// Renders the timeline column with the real widgets to PNG files, light and dark: loading, empty,
// filled with the unread badge, and with a context menu and its preview.
#include "api/ApiSettings.h"
#include "api/JSON.h"
#include "app/MenuTheming.h"
#include "app/Theme.h"
#include "app/ThemeNotifications.h"
#include "layout/DesktopColumnNavigationController.h"
#include "layout/ColumnViewControllerFactory.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "kit/MenuStyle.h"
#include "kit/PreviewMenu.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/HomeTimelineFixture.h"
#include "timeline_screens/TimelineView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QScreen>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>

using namespace nuvra::api;
using namespace nuvra::app;
using namespace nuvra::settings;

using namespace nuvra;

namespace {

// Not a test: a picture is taken once the animations and loads a screen starts have had their time.
void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void save(const QImage& image, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (image.save(path))
        qInfo("%s", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    QApplication app(argc, argv);
    // Menus as the application draws them.
    QApplication::setStyle(new nuvra::kit::MenuStyle);
    MenuTheming::install();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_COLUMN_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QTemporaryDir storeDir;
    store::Realm::setDefaultConfiguration(
        model::StoreConfiguration::make(storeDir.filePath(QStringLiteral("default.realm")), applicationStoreClasses()));
    const store::RealmRef realm = store::Realm::openDefault();
    // Nothing answers here: a column that fetches keeps its loading view.
    ApiSettings::setCurrent(ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9/"))));

    const QString accountId = QStringLiteral("1000000001");
    model::Account account = model::Account::make();
    account.setId(accountId);
    account.setName(QStringLiteral("Nuvra Demo"));
    account.setScreenName(QStringLiteral("nuvra_demo"));
    const std::vector<model::Status> statuses =
        model::Status::fromJsonArray(JSON::fromData(homeTimelineFixture(60)), accountId);

    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        Theme::setStyle(false, style);
        const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const char* state : {"failed", "loading", "empty", "filled", "refreshing", "menu", "menu-low",
                                  "names-text-size-minus4", "names-text-size-3", "names-text-size-8"}) {
            const QString name = QString::fromLatin1(state);
            const bool menuShot = name.startsWith(QLatin1String("menu"));
            const bool namesShot = name.startsWith(QLatin1String("names"));
            const bool fetches = name == QLatin1String("loading") || name == QLatin1String("failed");
            if (namesShot)
                ThemeNotifications::setTextSize(
                    name.endsWith(QLatin1String("minus4")) ? -4 : name.section(u'-', -1).toInt());
            realm->safeWrite([&] {
                realm->remove(realm->objects(QStringLiteral("HomeTimeline")));
                model::HomeTimeline home = model::HomeTimeline::make(accountId);
                if (!fetches)
                    home.setLastUpdate(QDateTime::currentDateTimeUtc());
                realm->add(home.object());
                if (!fetches && name != QLatin1String("empty")) {
                    store::List list = model::HomeTimeline::find(*realm, accountId).statuses().list();
                    for (const model::Status& status : statuses)
                        list.append(status.object());
                }
            });
            layout::DesktopColumnNavigationController host(account, true);
            host.resize(420, 760);
            QWidget* root = layout::makeColumnViewController(
                host, model::ColumnType::plain(model::ColumnType::Kind::hometimeline), std::nullopt, account);
            host.push(root);
            host.QWidget::show();
            // The refused fetch ends the loading state within moments: the loading view is taken
            // before it comes back.
            settle(name == QLatin1String("loading") ? 0 : 300);
            if (name == QLatin1String("failed"))
                settle(700); // the refused fetch has ended: the column says so
            auto* view = qobject_cast<timeline_screens::TimelineView*>(root);
            if (name == QLatin1String("filled") || menuShot) {
                // The reader is a few statuses down: those above count as unread.
                view->tableView()->scrollToRow({0, 6}, -20);
                view->updateUnreadCounter(6);
                settle(200);
            }
            if (name == QLatin1String("refreshing")) {
                // Pulled down at the top, while the column fetches.
                auto* control = new nuvra::kit::RefreshControl;
                view->setRefreshControl(control);
                control->beginRefreshing();
                settle(200);
            }
            if (!menuShot) {
                save(host.grab().toImage(), folder, QStringLiteral("column-") + name + suffix);
                if (namesShot)
                    ThemeNotifications::setTextSize(0);
                continue;
            }
            // A row near the top, and one low in the column whose preview must stay on the screen.
            const QRect row = view->tableView()->rectForRow({0, 7});
            const QPoint at = name == QLatin1String("menu") ? row.topLeft() + QPoint(200, 60)
                                                            : QPoint(200, view->tableView()->viewport()->height() - 20);
            QMenu* menu = view->rowRouter()->showContextMenu(at, view->tableView()->viewport()->mapToGlobal(at));
            settle(300);
            if (!menu)
                continue;
            auto* presenter = menu->parent()->findChild<nuvra::kit::PreviewMenu*>();
            // Window, menu and preview where they are on the screen.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QImage canvas(screen.size(), QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::gray);
            QPainter painter(&canvas);
            painter.drawImage(host.mapToGlobal(QPoint()) - screen.topLeft(), host.grab().toImage());
            painter.drawImage(menu->geometry().topLeft() - screen.topLeft(), menu->grab().toImage());
            if (presenter && presenter->previewFrame())
                painter.drawImage(presenter->previewFrame()->geometry().topLeft() - screen.topLeft(),
                                  presenter->previewFrame()->grab().toImage());
            painter.end();
            save(canvas, folder, QStringLiteral("column-") + name + suffix);
            menu->hide();
            settle(100);
        }
    }
    return 0;
}
