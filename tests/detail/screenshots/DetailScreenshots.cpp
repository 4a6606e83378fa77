// Renders the status detail screens with the real widgets against the local service, light and
// dark: a reply with its chain above and its replies below, a status with its author's thread and
// other people's replies, the more-menu, the author thread, and a status that is not available.
#include "app/Theme.h"
#include "detail/LoadStatusDetailView.h"
#include "detail/StatusDetailView.h"
#include "detail/ThreadViewController.h"
#include "layout/DesktopColumnNavigationController.h"
#include "model/Account.h"
#include "model/StoreConfiguration.h"
#include "platform/Keychain.h"
#include "platform/MemoryKeychainBackend.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/ServiceClientSetup.h"
#include "support/ServiceProcess.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>

using namespace nuvra;
using namespace nuvra::app;

namespace {

// The scenes need ids the service can supply. For one it does not have, no detail view appears and
// loaded() waits out its whole limit.
const QString kRoot = QStringLiteral("1720000000000000000");
const QString kFirst = QStringLiteral("1720000000000001000");
const QString kDeep2 = QStringLiteral("1720000000000005000");

// Not a test: waits until the condition holds (or a while has passed), then a moment for painting.
void settleUntil(const std::function<bool()>& done, int ms = 8000) {
    QDeadlineTimer deadline(ms);
    // The events processed here deliver network replies and paints, so a plain sleep would never
    // let the condition come true. The deadline is tested first: with ms at 0, done is not called
    // and only the pause below runs.
    while (!deadline.hasExpired() && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Runs after a timeout as well as after success, so a call with the default limit takes about
    // 8.4 seconds at worst. The caller is not told which of the two happened.
    QDeadlineTimer pause(400);
    while (!pause.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Prints a path only when its image was written, so the output lists just the files that were
// saved.
void save(const QImage& image, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (image.save(path))
        std::printf("%s\n", qPrintable(path));
}

// Waits for the host's top screen to finish both its status and its replies. Returns null when the
// top screen is of another type or has made no detail view by the deadline; a view that is merely
// slow is returned still loading. Callers must be done with the view before they pop its screen.
detail::StatusDetailView* loaded(layout::DesktopColumnNavigationController& host) {
    auto* screen = qobject_cast<detail::LoadStatusDetailView*>(host.topScreen());
    settleUntil([&] { return screen && screen->detailView() && !screen->detailView()->isLoading(); });
    return screen ? screen->detailView() : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
    // A value already in the environment wins, which lets a caller render on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("NUVRA_SERVICE"))
        qputenv("NUVRA_SERVICE", NUVRA_SCREENSHOT_SERVICE);
    if (qEnvironmentVariableIsEmpty("NUVRA_SOURCE_DIR"))
        qputenv("NUVRA_SOURCE_DIR", NUVRA_SCREENSHOT_SOURCE_DIR);
    // Declared before the application, the service and the store, so it is destroyed after them
    // and the folder is removed only once they are gone.
    QTemporaryDir home;
    for (const char* name : {"config", "data", "cache", "runtime"})
        QDir(home.path()).mkpath(QString::fromLatin1(name));
    // Points the XDG folders into the temporary home, so that code following them neither reads
    // nor changes the user's own settings and data.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
    qputenv("NUVRA_REDUCED_MOTION", "1");
    // Replaced before the account below is made, so its tokens meet the in-memory backend from the
    // start.
    platform::Keychain::shared().setBackend(std::make_shared<platform::MemoryKeychainBackend>());
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_DETAIL_SCREENSHOT_DIR);
    QDir().mkpath(folder);

    ServiceProcess service;
    if (!service.isRunning()) {
        std::fprintf(stderr, "the local service did not start: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    pointClientAtService(service);
    // The default configuration must be in place before openDefault() uses it. The file lies in
    // the data folder created above.
    store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
        home.filePath(QStringLiteral("data/default.realm")), settings::applicationStoreClasses()));
    const store::RealmRef realm = store::Realm::openDefault();
    const ServiceProcess::Credentials credentials = ServiceProcess::account(0);
    model::Account made = model::Account::make();
    made.setId(credentials.userId);
    made.setName(QStringLiteral("Nuvra Demo"));
    made.setScreenName(credentials.screenName);
    made.setAccessToken(credentials.token);
    made.setAccessTokenSecret(credentials.tokenSecret);
    // The host is given the account that addToStore() returns, not the loose object filled in
    // above.
    const model::Account account = model::Account::addToStore(*realm, made);

    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        Theme::setStyle(false, style);
        const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // Built anew for each style, after the style is set, so no widget carries over from the
        // light pass to the dark one.
        layout::DesktopColumnNavigationController host(account, true);
        host.resize(460, 900);
        // An empty root stays at the bottom of the stack, so each scene can pop its own screen and
        // leave the host as it found it. The qualified call runs the base class's push even if the
        // host overrides it.
        host.kit::NavigationStack::push(new QWidget, false);
        host.QWidget::show();

        // A reply deep in the conversation, scrolled up a little to show the end of its chain.
        host.showStatus(kDeep2);
        if (detail::StatusDetailView* view = loaded(host)) {
            // Puts the focused row 260 pixels below the top of the list, which leaves that much
            // room for the chain above it.
            view->tableView()->scrollToRow(view->focusedPath(), 260);
            settleUntil([] { return false; }, 0);
            save(host.grab().toImage(), folder, QStringLiteral("detail-chain") + suffix);

            // Its more-menu beside the screen.
            view->tableView()->scrollToRow(view->focusedPath(), 0);
            // Scrolling can leave the focused row without a cell for a moment, and the next line
            // dereferences it.
            settleUntil([&] { return view->focusedCell() != nullptr; });
            QWidget* more = view->focusedCell()->moreButton()->button();
            QMenu* menu = view->showMoreMenu(more);
            settleUntil([&] { return menu->isVisible(); });
            // The extra 16 pixels are an 8 pixel gap on either side of the menu. With a host 460
            // wide and a menu 200 wide, the canvas is 676 and the menu spans 468 to 668.
            QImage canvas(host.width() + menu->width() + 16, host.height(), QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Theme::current(InterfaceStyle::Unspecified)->secondaryBackground());
            QPainter painter(&canvas);
            painter.drawImage(0, 0, host.grab().toImage());
            // Maps the button's corner into the host's coordinates, so the menu's top edge lines
            // up with the button.
            painter.drawImage(host.width() + 8, more->mapTo(&host, QPoint()).y(), menu->grab().toImage());
            painter.end();
            save(canvas, folder, QStringLiteral("detail-more-menu") + suffix);
            menu->close();
        }
        // Stands outside the if because the screen was pushed even when its view did not load.
        host.pop(false);
        settleUntil([] { return false; }, 0);

        // The conversation's first status: its author's thread, then the replies of others.
        host.showStatus(kRoot);
        if (loaded(host))
            save(host.grab().toImage(), folder, QStringLiteral("detail-replies") + suffix);
        host.pop(false);
        settleUntil([] { return false; }, 0);

        // The author thread of the first self-reply.
        if (detail::StatusDetailView* source = (host.showStatus(kFirst), loaded(host))) {
            host.showThread(source->status());
            auto* thread = qobject_cast<detail::ThreadViewController*>(host.topScreen());
            settleUntil([&] { return thread && thread->isBuilt(); });
            save(host.grab().toImage(), folder, QStringLiteral("thread") + suffix);
            host.pop(false);
        }
        // Two screens were pushed when the thread was shown: the pop inside the block removes the
        // thread, this one the detail screen below it.
        host.pop(false);
        settleUntil([] { return false; }, 0);

        // A status the service does not have.
        host.showStatus(QStringLiteral("1234"));
        auto* gone = qobject_cast<detail::LoadStatusDetailView*>(host.topScreen());
        // Waits for the not-available state instead of using loaded(), which looks for a detail
        // view that never comes here.
        settleUntil([&] { return gone && gone->isNotAvailable(); });
        save(host.grab().toImage(), folder, QStringLiteral("detail-not-available") + suffix);
        host.pop(false);
    }
    return 0;
}
