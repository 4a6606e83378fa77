#include "platform/SystemProxyCache.h"

#include <QMutexLocker>
#include <QUrl>

#include <utility>

namespace nuvra::platform {

namespace {

// What a proxy answer depends on, short of the path: the kind of connection and where it goes.
QString answerKey(const QNetworkProxyQuery& query) {
    return QString::number(int(query.queryType())) + QLatin1Char('|') + query.protocolTag().toLower() +
           QLatin1Char('|') + query.peerHostName().toLower() + QLatin1Char('|') + QString::number(query.peerPort());
}

} // namespace

SystemProxyCache::SystemProxyCache(int keepMs, SystemLookup lookup) : keepMs_(keepMs), lookup_(std::move(lookup)) {}

QList<QNetworkProxy> SystemProxyCache::queryProxy(const QNetworkProxyQuery& query) {
    const QString key = answerKey(query);
    {
        const QMutexLocker lock(&mutex_);
        const auto found = answers_.constFind(key);
        if (found != answers_.constEnd() && !found->expires.hasExpired())
            return found->proxies;
    }
    // Asked without the lock: the system may take a while, and other hosts need not wait for it.
    QList<QNetworkProxy> proxies = lookup_(query);
    if (proxies.isEmpty())
        proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
    const QMutexLocker lock(&mutex_);
    answers_.insert(key, {proxies, QDeadlineTimer(keepMs_)});
    return proxies;
}

void SystemProxyCache::installForApplication() {
    // Qt owns the factory from here on.
    QNetworkProxyFactory::setApplicationProxyFactory(new SystemProxyCache);
}

} // namespace nuvra::platform
