#include "app/SingleInstance.h"

#include <QApplication>
#include <QLabel>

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
