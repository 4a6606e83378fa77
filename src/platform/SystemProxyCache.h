#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#include <functional>

namespace nuvra::platform {

// The desktop's proxies for a request, asked of the system once for each scheme, host and port and
// kept for a while. Qt otherwise asks the system for every request, and the system's answer comes
// from a thread of its own that the asking thread waits for: a screenful of avatars waited once
// for each picture. A proxy setting changed while the application runs applies within `keepMs`.
class SystemProxyCache : public QNetworkProxyFactory {
public:
    using SystemLookup = std::function<QList<QNetworkProxy>(const QNetworkProxyQuery&)>;
    explicit SystemProxyCache(int keepMs = 60'000, SystemLookup lookup = &QNetworkProxyFactory::systemProxyForQuery);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

    // Makes the application's requests (those of every network access manager without a proxy of
    // its own) take their proxies from one shared cache of the system's answers.
    static void installForApplication();

private:
    struct Answer {
        QList<QNetworkProxy> proxies;
        QDeadlineTimer expires;
    };
    const int keepMs_;
    const SystemLookup lookup_;
    QMutex mutex_; // network access managers ask from their own threads
    QHash<QString, Answer> answers_;
};

} // namespace nuvra::platform
