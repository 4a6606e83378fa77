// Renders the messages screens with the real widgets against the local service to PNG files, light
// and dark: the conversation list (also after a change to the largest and to the smallest text
// size), and a conversation with text, links, a signed picture and a message that did not go out.
#include "app/Theme.h"
#include "app/ThemeNotifications.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/DesktopColumnNavigationController.h"
#include "messages/ConversationViewController.h"
#include "messages/MessagesView.h"
#include "model/Account.h"
#include "model/DirectMessageEvent.h"
#include "model/StoreConfiguration.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/ServiceClientSetup.h"
#include "support/keychain/TestKeychain.h"
#include "timelines/MessagesUpdater.h"
#include "timelines/TimelineUpdaters.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace nuvra;

namespace {

// Not a test: a picture is taken once the loads a screen starts have had their time.
void settle(int ms) {
    // Always runs the event loop for the full time, since there is no condition that could end it
    // early. Use it for work that gives no sign of being finished, and waitUntil where there is
    // something to check.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Checks before it processes any events, so a condition that already holds returns at once. The
// condition is asked once more after the loop, which gives the result when time runs out, so it
// must bear being called repeatedly.
bool waitUntil(const std::function<bool()>& condition, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The path is printed only when the file was written, so the output lists the pictures that exist.
void save(QWidget* widget, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (widget->grab().toImage().save(path))
        qInfo("%s", qPrintable(path));
}

} // namespace

// Exits with 1 when the service does not run or no message from Zoë was stored, and with 0 once
// both styles have been gone through.
int main(int argc, char** argv) {
    // These variables are set first because the code below reads its setup from the environment,
    // the keychain choice among it.
    qputenv("NUVRA_REDUCED_MOTION", "1");
    qputenv("NUVRA_KEYCHAIN_BACKEND", "memory");
    // A service path already given by the caller wins over the one built in.
    if (qEnvironmentVariableIsEmpty("NUVRA_SERVICE"))
        qputenv("NUVRA_SERVICE", NUVRA_SERVICE_PATH);
    QApplication app(argc, argv);
    nuvra::testkeychain::useKeychainFromEnvironment();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_MESSAGES_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // Declared before the realm and the service, so it is destroyed after them and the folder
    // outlasts the open store.
    QTemporaryDir storeDir;
    // Must come before openDefault, which takes its path and classes from this configuration.
    store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
        storeDir.filePath(QStringLiteral("default.realm")), settings::applicationStoreClasses()));
    const store::RealmRef realm = store::Realm::openDefault();
    std::unique_ptr<ServiceProcess> service(startServiceForClient());
    if (!service->isRunning()) {
        qWarning("the local service does not run: %s", qPrintable(service->errorString()));
        return 1;
    }
    const auto credentials = ServiceProcess::account(0);
    model::Account::storeCredentials(credentials.userId, credentials.token, credentials.tokenSecret);
    model::Account made = model::Account::make();
    made.setId(credentials.userId);
    made.setName(QStringLiteral("Nuvra Demo"));
    made.setScreenName(credentials.screenName);
    made.setAccessToken(credentials.token);
    made.setAccessTokenSecret(credentials.tokenSecret);
    made.setProfileImageUrl(service->baseUrl().toString() + QStringLiteral("media/avatar-1000000001.png"));
    const model::Account account = model::Account::addToStore(*realm, made);

    // Zoë writes with a hashtag, a mention and a link; the sample conversation holds her photo.
    service->control(
        "POST", QStringLiteral("/__control/messages"),
        QJsonObject{{QStringLiteral("from"), QStringLiteral("zoe_writes")},
                    {QStringLiteral("text"), QStringLiteral("Café notes from #zurich for @ada_lovelace — more at "
                                                            "https://example.com/notes")}});
    bool synced = false;
    // The message above is posted first so that this sync can fetch it. The callback writes to a
    // local of main, which stays alive even if the wait below gives up.
    timelines::MessagesUpdater::updater(account)->update(true, [&] { synced = true; });
    waitUntil([&] { return synced; });
    const QString zoeId = QStringLiteral("1000000004");
    const store::Object zoeMessage =
        realm->objects(QStringLiteral("DirectMessageEvent")).filter(QStringLiteral("userId == %@"), {zoeId}).first();
    // Also reached when the sync did not finish within the wait, as that result is not checked
    // there.
    if (zoeMessage.isNull()) {
        qWarning("no messages were stored");
        return 1;
    }
    // A detached copy, used by the conversation of both passes.
    const model::User zoe(model::DirectMessageEvent(zoeMessage).user().object().detached());

    // Each pass builds a new host after the style is set and saves four pictures, eight in all:
    // the list, the list at two text sizes, and the conversation.
    for (const app::ThemeStyle style : {app::ThemeStyle::Light, app::ThemeStyle::Dark}) {
        app::Theme::setStyle(false, style);
        const QString suffix = style == app::ThemeStyle::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        {
            // The messages column as the window has it, then the conversation opened on its stack.
            layout::DesktopColumnNavigationController host(account, true);
            host.resize(480, 860);
            QWidget* root = layout::makeColumnViewController(
                host, model::ColumnType::plain(model::ColumnType::Kind::messages), std::nullopt, account);
            host.push(root);
            host.QWidget::show();
            auto* list = qobject_cast<messages::MessagesView*>(root);
            // A hidden cover alone is not enough: the first row must have its cell too, or the
            // picture could show an empty list.
            waitUntil([&] { return list->cover()->isHidden() && list->tableView()->cellForRow({0, 0}); });
            settle(600);
            save(&host, folder, QStringLiteral("messages-list") + suffix);
            // The list after a change to the largest text size and one to the smallest.
            for (const int size : {8, -4}) {
                app::ThemeNotifications::setTextSize(size);
                settle(400);
                // Size 8 in the light pass gives "messages-list-text-size-8-light.png", and -4
                // gives "messages-list-text-size--4-light.png".
                save(&host, folder, QStringLiteral("messages-list-text-size-%1").arg(size) + suffix);
            }
            // The text size outlives the host, so it is put back for the conversation and for the
            // next pass.
            app::ThemeNotifications::setTextSize(0);
            settle(200);

            host.showConversation(zoe);
            settle(400);
            messages::ConversationViewController* conversation = nullptr;
            // The host creates the conversation screen itself, so it is looked up among the host's
            // children on each try until it exists and has rows.
            waitUntil([&] {
                const auto screens = host.findChildren<messages::ConversationViewController*>();
                conversation = screens.isEmpty() ? nullptr : screens.first();
                return conversation && conversation->tableView()->totalRowCount() > 0;
            });
            // Set right before the send, and again in each pass, so that this message is the one
            // refused.
            service->setFault(QStringLiteral("/1.1/direct_messages/events/new.json"), 500, QString(), 1);
            conversation->composeView()->setPlainText(QStringLiteral("This one did not go out"));
            conversation->send();
            waitUntil([&] { return !conversation->failedSends().isEmpty(); });
            // Typed but not sent: the picture shows a draft in the compose field together with the
            // failed message.
            conversation->composeView()->setPlainText(QStringLiteral("Lovely! Where was that?"));
            conversation->tableView()->scrollToBottom();
            settle(1200);
            save(&host, folder, QStringLiteral("conversation") + suffix);
        }
        // Comes after the inner block, so the host is already destroyed when the account's
        // updaters are removed.
        timelines::removeUpdaters(account.id());
    }
    return 0;
}
