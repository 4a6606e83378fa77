#include "api/TwitterClient.h"
#include "app/ColorHelpers.h"
#include "app/SingleInstance.h"
#include "model/AppGroupExport.h"
#include "model/StoreConfiguration.h"
#include "platform/LogSink.h"
#include "settings/Default.h"
#include "settings/MuteFilters.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>

namespace {

// The launch sequence: the store is configured and migrated before anything reads it, then the
// built-in settings are registered and the app-group exports start. Returns false when the store
// cannot be opened; the user has been told why.
bool launch() {
    platform::LogSink::install();

    declareFilterClasses();
    if (const auto error = nuvra::model::StoreConfiguration::configureDefaultStore()) {
        QMessageBox::critical(nullptr, QStringLiteral("Nuvra"),
                              QStringLiteral("Nuvra cannot open its data store and has to quit.\n\n%1")
                                  .arg(error->message));
        return false;
    }
    Default::registerDefaults();
    TwitterClient::setAuthorizePageOpener([](const QUrl& page) { return QDesktopServices::openUrl(page); });

    nuvra::model::AppGroupExport::setTintColorSource([] {
        return hexString(Default::selectedLightTheme.get()->resolvedTint());
    });
    nuvra::model::AppGroupExport::exportAccountsToAppGroup();
    nuvra::model::AppGroupExport::exportListsToAppGroup();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Nuvra"));
    QApplication::setApplicationName(QStringLiteral("Nuvra"));
    QApplication::setDesktopFileName(QStringLiteral("nuvra"));

    // The desktop starts a second copy to open a "nuvra-auth://" sign-in callback: hand the URL to
    // the running instance and quit.
    const QList<QUrl> urls = SingleInstance::urlsFromArguments(QCoreApplication::arguments());
    const QString serverName = SingleInstance::defaultServerName();
    if (SingleInstance::forwardToRunningInstance(serverName, urls))
        return 0;

    SingleInstance instance(serverName);
    instance.listen();

    if (!launch())
        return 1;

    QLabel window(QStringLiteral("Nuvra"));
    window.resize(480, 320);
    window.show();

    QObject::connect(&instance, &SingleInstance::urlsReceived, &window, [&window](const QList<QUrl>& received) {
        window.raise();
        window.activateWindow();
        for (const QUrl& url : received)
            handleOpenedUrl(url);
    });
    for (const QUrl& url : urls)
        handleOpenedUrl(url);
    return app.exec();
}
