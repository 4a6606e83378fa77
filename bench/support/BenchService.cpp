/*
 * Starts the service process, takes its address from the first line it prints and builds the
 * client's settings on that address.
 */
#include "support/BenchService.h"

#include <QUrl>

BenchService::BenchService(const QString& binary, const QString& dataFile) {
    // Port 0 asks the system for a free port.
    process_.start(binary, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataFile});
    // Its first line ends in the address it listens at.
    if (process_.waitForReadyRead(10000))
        address_ = QString::fromUtf8(process_.readLine()).trimmed().section(QLatin1Char(' '), -1);
}

nuvra::api::ApiSettings BenchService::apiSettings() const {
    return nuvra::api::ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://") + address_ + QLatin1Char('/')));
}
