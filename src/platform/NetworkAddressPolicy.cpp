#include "platform/NetworkAddressPolicy.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

namespace nuvra::platform {

namespace {

constexpr char kRefusedRedirect[] = "refusedRedirect";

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

QNetworkReply* getFollowingPolicy(QNetworkAccessManager& network, QNetworkRequest request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    auto hop = std::make_shared<QUrl>(request.url()); // where the request of this hop went
    QNetworkReply* reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, hop](const QUrl& to) {
        if (!isAllowedRedirect(*hop, to)) {
            reply->setProperty(kRefusedRedirect, to);
            reply->abort();
            return;
        }
        *hop = to;
        emit reply->redirectAllowed();
    });
    return reply;
}

std::optional<QUrl> refusedRedirect(const QNetworkReply* reply) {
    const QVariant refused = reply->property(kRefusedRedirect);
    if (!refused.isValid())
        return std::nullopt;
    return refused.toUrl();
}

} // namespace nuvra::platform
