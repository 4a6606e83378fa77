/*
 * Supplies fixed product facts, the system's version and a ready-made feedback mail link.
 */
#include "settings_screens/ProductInfo.h"

#include <QSysInfo>
#include <QUrl>

namespace nuvra::settings_screens::ProductInfo {

QString shortVersion() {
    // QStringLiteral accepts only a string literal, so the build must define this macro with its
    // quotes.
    return QStringLiteral(NUVRA_VERSION);
}

QString buildNumber() {
    return QStringLiteral(NUVRA_BUILD_NUMBER);
}

QString operatingSystemVersion() {
    return QSysInfo::productVersion();
}

QString feedbackAddress() {
    return QStringLiteral("feedback@nuvra.app");
}

QString makerName() {
    return QStringLiteral("Lea Orbeck");
}

QString makerScreenName() {
    return QStringLiteral("orbeck");
}

QString serviceAccountScreenName() {
    return QStringLiteral("nuvraapp");
}

QString storeReviewAddress() {
    return QString();
}

QString developerPageAddress() {
    return QString();
}

// Only the address, version and build are required; an empty system or system version still gives
// a link. Version "0.1.0" and build "1" start the subject as "Nuvra%200.1.0%20(1)".
QString feedbackMailLink(const QString& address, const QString& version, const QString& build, const QString& system,
                         const QString& systemVersion) {
    if (address.isEmpty() || version.isEmpty() || build.isEmpty())
        return QString();
    // Encoding keeps a character such as & or # inside a value from ending the subject early.
    const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    const QString subject =
        QStringLiteral("Nuvra%20") + encoded(version) + QStringLiteral("%20(") + encoded(build) + QStringLiteral(")");
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + subject + QStringLiteral("%20[") +
           encoded(system) + QStringLiteral("%20") + encoded(systemVersion) + QStringLiteral("]");
}

} // namespace nuvra::settings_screens::ProductInfo
