#include "platform/NetworkAddressPolicy.h"

#include <QHostAddress>
#include <QUrl>

namespace nuvra::platform {

namespace {

bool isHttps(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isAllowedNetworkAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool isAllowedRedirect(const QUrl& from, const QUrl& to) {
    if (!isAllowedNetworkAddress(to))
        return false;
    if (isHttps(to))
        return true;
    return !isHttps(from) && from.host().compare(to.host(), Qt::CaseInsensitive) == 0;
}

} // namespace nuvra::platform
