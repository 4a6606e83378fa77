#include "media/InstagramImageLoader.h"

#include "api/ApiSettings.h"
#include "kit/ImageLoader.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/ReplyDeadline.h"
#include "settings/Default.h"

#include <QHostAddress>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

namespace nuvra::media {

namespace {

struct Lookup {
    bool cancelled = false;
    QPointer<QNetworkReply> reply;
    kit::ImageDataLoader::Done done;

    void finish(const QByteArray& data, const QString& error) {
        if (cancelled || !done)
            return;
        auto call = std::move(done);
        done = nullptr;
        call(data, error);
    }
};

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           platform::isAllowedNetworkAddress(url);
}

// A GET with no header of ours; a redirect the policy refuses ends it.
QNetworkReply* get(QNetworkAccessManager& network, const QUrl& url) {
    QNetworkReply* reply = platform::getFollowingPolicy(network, QNetworkRequest(url));
    platform::endAtDeadline(reply);
    return reply;
}

bool succeeded(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

} // namespace

bool isPhotoServiceUrl(const QUrl& url) {
    return url.scheme() == QLatin1String("instagram");
}

QUrl photoServicePostBase() {
    if (const auto stored = settings::Default::kPhotoServicePostBase.get()) {
        const QUrl url(*stored, QUrl::StrictMode);
        if (url.isValid() && !url.isRelative())
            return url;
    }
    const QUrl web = api::ApiSettings::current().webBase;
    const QHostAddress host(web.host());
    if (web.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback()))
        return web.resolved(QUrl(QStringLiteral("p/")));
    return QUrl(QStringLiteral("https://www.instagram.com/p/"));
}

void registerPhotoServiceLoader() {
    kit::ImageLoader& images = kit::ImageLoader::shared();
    images.registerLoader(photoServiceLoaderName,
                          std::make_shared<InstagramImageLoader>(&images.network(), photoServicePostBase()));
}

void unregisterPhotoServiceLoader() {
    kit::ImageLoader::shared().registerLoader(photoServiceLoaderName, nullptr);
}

QString InstagramImageLoader::errorText(Error error) {
    switch (error) {
    case Error::emptyUrl: return QStringLiteral("emptyUrl");
    case Error::invalidUrl: return QStringLiteral("invalidUrl");
    case Error::invalidResponse: return QStringLiteral("invalidResponse");
    case Error::cancelled: return QStringLiteral("cancelled");
    case Error::generateImage: return QStringLiteral("generateImage");
    }
    return QString();
}

InstagramImageLoader::InstagramImageLoader(QNetworkAccessManager* network, QUrl postBase)
    : network_(network), postBase_(std::move(postBase)) {}

QUrl InstagramImageLoader::postPage(const QString& shortcode) const {
    if (shortcode.isEmpty())
        return {};
    const QUrl page(postBase_.toString() + QUrl::toPercentEncoding(shortcode) + QStringLiteral("/?__a=1"),
                    QUrl::StrictMode);
    if (!page.isValid() || page.isRelative())
        return {};
    return page;
}

std::function<void()> InstagramImageLoader::fetch(const QUrl& url, Done done) {
    auto lookup = std::make_shared<Lookup>();
    lookup->done = std::move(done);
    QPointer<QNetworkAccessManager> network = network_;
    const QUrl page = postPage(url.host().isEmpty() ? url.path() : url.host());
    const bool empty = url.isEmpty();
    // Every answer comes later on the main thread, never inside this call.
    QTimer::singleShot(0, network, [lookup, network, page, empty] {
        if (lookup->cancelled)
            return;
        if (empty) {
            lookup->finish({}, errorText(Error::emptyUrl));
            return;
        }
        if (!page.isValid() || !isWebAddress(page)) {
            lookup->finish({}, errorText(Error::invalidUrl));
            return;
        }
        QNetworkReply* pageReply = get(*network, page);
        lookup->reply = pageReply;
        QObject::connect(pageReply, &QNetworkReply::finished, pageReply, [lookup, network, pageReply] {
            pageReply->deleteLater();
            if (lookup->cancelled)
                return;
            const bool answered = pageReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            if (pageReply->error() != QNetworkReply::NoError && !answered) {
                lookup->finish({}, pageReply->errorString());
                return;
            }
            const QJsonObject json = QJsonDocument::fromJson(pageReply->readAll()).object();
            const QJsonValue display = json.value(QLatin1String("graphql"))
                                           .toObject()
                                           .value(QLatin1String("shortcode_media"))
                                           .toObject()
                                           .value(QLatin1String("display_url"));
            const QUrl picture(display.toString(), QUrl::StrictMode);
            if (!succeeded(pageReply) || !display.isString() || !isWebAddress(picture) || !network) {
                lookup->finish({}, errorText(Error::invalidResponse));
                return;
            }
            QNetworkReply* pictureReply = get(*network, picture);
            lookup->reply = pictureReply;
            QObject::connect(pictureReply, &QNetworkReply::finished, pictureReply, [lookup, pictureReply] {
                pictureReply->deleteLater();
                if (!succeeded(pictureReply)) {
                    lookup->finish({}, errorText(Error::invalidResponse));
                    return;
                }
                lookup->finish(pictureReply->readAll(), QString());
            });
        });
    });
    return [lookup] {
        lookup->cancelled = true;
        if (lookup->reply)
            lookup->reply->abort();
    };
}

} // namespace nuvra::media
