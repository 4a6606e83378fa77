#include "platform/SystemProxyCache.h"

#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using nuvra::platform::SystemProxyCache;

namespace {

QNetworkProxyQuery request(const char* url) {
    return QNetworkProxyQuery(QUrl(QString::fromLatin1(url)));
}

} // namespace

// The system is asked once for each kind of connection, host and port, and again once the answer
// is older than the cache keeps it.
TEST(SystemProxyCache, AsksTheSystemOnceForEachPlaceWhileItsAnswerLasts) {
    QList<QUrl> asked;
    const QNetworkProxy corporate(QNetworkProxy::HttpProxy, QStringLiteral("proxy.example"), 3128);
    SystemProxyCache cache(200, [&](const QNetworkProxyQuery& query) {
        asked.append(query.url());
        return QList<QNetworkProxy>{corporate};
    });
    for (const char* url :
         {"https://pbs.twimg.com/a.jpg", "https://pbs.twimg.com/b.jpg", "https://PBS.twimg.com/c.jpg"})
        EXPECT_EQ(cache.queryProxy(request(url)), QList<QNetworkProxy>{corporate}) << url;
    EXPECT_EQ(asked.size(), 1) << "one host, one question";

    cache.queryProxy(request("https://api.twitter.com/1.1/home.json"));
    cache.queryProxy(request("https://pbs.twimg.com:8443/a.jpg"));
    cache.queryProxy(request("http://pbs.twimg.com/a.jpg"));
    EXPECT_EQ(asked.size(), 4) << "another host, port or scheme is asked about";

    QThread::msleep(250); // the answer grows older than the cache keeps it: the case, not a wait for it
    cache.queryProxy(request("https://pbs.twimg.com/d.jpg"));
    EXPECT_EQ(asked.size(), 5) << "an answer older than the cache keeps is asked again";
}

TEST(SystemProxyCache, NoAnswerFromTheSystemMeansNoProxy) {
    SystemProxyCache cache(60'000, [](const QNetworkProxyQuery&) { return QList<QNetworkProxy>{}; });
    const QList<QNetworkProxy> proxies = cache.queryProxy(request("https://pbs.twimg.com/a.jpg"));
    ASSERT_EQ(proxies.size(), 1);
    EXPECT_EQ(proxies.first().type(), QNetworkProxy::NoProxy);
}
