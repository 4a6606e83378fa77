/*
 * Turns the address of a photo service post into picture bytes with two requests in a row: the
 * post page's JSON, then the picture it names. One shared Lookup ties the steps together and
 * carries the callback, the request in flight and the cancel flag. The loader is registered by
 * name with the shared image loader, which must happen before a page asks for it.
 */
#include "media/InstagramImageLoader.h"

#include "api/ApiSettings.h"
#include "kit/ImageLoader.h"
#include "platform/HttpFetch.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/ReplyDeadline.h"
#include "settings/Default.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace nuvra::media {

namespace {

// The largest post page read; its JSON is a few kilobytes.
constexpr qint64 kMaxPostPageBytes = 4LL * 1024 * 1024;

// State of one fetch, owned jointly by the timer, the request callbacks and the returned cancel
// function, so it lives until the last of them is gone. The request is a QPointer because it
// deletes itself after answering.
struct Lookup {
    bool cancelled = false;
    QPointer<platform::HttpFetch> fetch;
    kit::ImageDataLoader::Done done;

    // Calls the callback at most once, and not after a cancel. It is moved out and cleared before
    // the call, so a callback that leads back here finds nothing left to run.
    void finish(const QByteArray& data, const QString& error) {
        if (cancelled || !done)
            return;
        auto call = std::move(done);
        done = nullptr;
        call(data, error);
    }
};

// Applied to the post page and also to the picture address, which comes out of a server's reply
// and could name any host or scheme.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           platform::isAllowedNetworkAddress(url);
}

// A GET with no header of ours; a redirect the policy refuses ends it. `answered` runs with the
// fetch, which goes after it.
void get(const std::shared_ptr<Lookup>& lookup, const QUrl& url, qint64 maxBytes,
         std::function<void(platform::HttpFetch&)> answered) {
    platform::HttpFetch::Options options;
    options.bounds.maxBodyBytes = maxBytes;
    options.bounds.deadlineMs = int(platform::kMediaDeadline.count());
    auto* fetch = new platform::HttpFetch(url, options, QCoreApplication::instance());
    // Overwritten by the second request, so a cancel aborts whichever one is running.
    lookup->fetch = fetch;
    fetch->start([fetch, answered = std::move(answered)] {
        // Deletion is deferred because this runs inside the request's own callback, and answered
        // still reads its body and status.
        fetch->deleteLater();
        answered(*fetch);
    });
}

// Needs both a clean transfer and a 2xx status: a complete 404 page has no transfer failure, yet
// is no success.
bool succeeded(const platform::HttpFetch& fetch) {
    const int status = fetch.statusCode();
    return fetch.failure() == platform::HttpFetch::Failure::none && status >= 200 && status < 300;
}

} // namespace

bool isPhotoServiceUrl(const QUrl& url) {
    return url.scheme() == QLatin1String("instagram");
}

// A stored setting that is invalid or relative is passed over, and the choice goes on as if none
// were set.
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

// The post base is read once, here; a later change of the setting takes effect only after
// registering again.
void registerPhotoServiceLoader() {
    kit::ImageLoader& images = kit::ImageLoader::shared();
    images.registerLoader(photoServiceLoaderName, std::make_shared<InstagramImageLoader>(photoServicePostBase()));
}

// Afterwards the lookup by name finds no loader, and a page for such an address shows its error
// text.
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

InstagramImageLoader::InstagramImageLoader(QUrl postBase) : postBase_(std::move(postBase)) {}

// Joins plain strings, so the base must end in a slash: a base ending in /p/ and the code AbC give
// /p/AbC/?__a=1. Percent-encoding keeps the code within one path segment, turning a slash in it
// into %2F.
QUrl InstagramImageLoader::postPage(const QString& shortcode) const {
    if (shortcode.isEmpty())
        return {};
    const QUrl page(postBase_.toString() + QUrl::toPercentEncoding(shortcode) + QStringLiteral("/?__a=1"),
                    QUrl::StrictMode);
    if (!page.isValid() || page.isRelative())
        return {};
    return page;
}

// Returns a function that cancels the lookup; the caller then gets no callback at all.
std::function<void()> InstagramImageLoader::fetch(const QUrl& url, Done done) {
    auto lookup = std::make_shared<Lookup>();
    lookup->done = std::move(done);
    const QUrl page = postPage(url.host().isEmpty() ? url.path() : url.host());
    const bool empty = url.isEmpty();
    // Every answer comes later on the main thread, never inside this call.
    QTimer::singleShot(0, QCoreApplication::instance(), [lookup, page, empty] {
        if (lookup->cancelled)
            return;
        // Tested before the page address, because an empty address also yields an invalid page and
        // would otherwise be reported as invalidUrl.
        if (empty) {
            lookup->finish({}, errorText(Error::emptyUrl));
            return;
        }
        if (!page.isValid() || !isWebAddress(page)) {
            lookup->finish({}, errorText(Error::invalidUrl));
            return;
        }
        get(lookup, page, kMaxPostPageBytes, [lookup](platform::HttpFetch& pageFetch) {
            if (lookup->cancelled)
                return;
            // Status 0 means no HTTP answer came, so the request's own error text is passed on. A
            // 404 goes further and ends as invalidResponse below.
            if (pageFetch.failure() != platform::HttpFetch::Failure::none && pageFetch.statusCode() == 0) {
                lookup->finish({}, pageFetch.errorString());
                return;
            }
            const QJsonObject json = QJsonDocument::fromJson(pageFetch.takeBody()).object();
            // No level needs its own check: a body that is not JSON, or a missing key, gives an
            // empty object at each step, and display is then not a string.
            const QJsonValue display = json.value(QLatin1String("graphql"))
                                           .toObject()
                                           .value(QLatin1String("shortcode_media"))
                                           .toObject()
                                           .value(QLatin1String("display_url"));
            const QUrl picture(display.toString(), QUrl::StrictMode);
            if (!succeeded(pageFetch) || !display.isString() || !isWebAddress(picture)) {
                lookup->finish({}, errorText(Error::invalidResponse));
                return;
            }
            get(lookup, picture, kit::ImageLoader::shared().maxBodyBytes(kit::ImageKind::photo),
                [lookup](platform::HttpFetch& pictureFetch) {
                    // Unlike for the post page, a lost connection here is reported as
                    // invalidResponse too.
                    if (!succeeded(pictureFetch)) {
                        lookup->finish({}, errorText(Error::invalidResponse));
                        return;
                    }
                    lookup->finish(pictureFetch.takeBody(), QString());
                });
        });
    });
    return [lookup] {
        // The flag is set before the abort, so a callback the abort sets off finds the lookup
        // cancelled and stays silent.
        lookup->cancelled = true;
        if (lookup->fetch)
            lookup->fetch->abort();
    };
}

} // namespace nuvra::media
