/*
 * Turns the address of a direct message's medium into an image request, with a signing loader
 * attached when the address is on the message-media host. The address is checked twice: when the
 * request is built, and again in the loader as the fetch starts, just before the header is made.
 * The loaders live in a table used on the main thread and hold their client weakly, so a kept
 * request does not keep a client alive.
 */
#include "status/MessageMediaRequest.h"

#include "api/OAuthClient.h"
#include "kit/ImageLoader.h"
#include "platform/HttpFetch.h"
#include "platform/MainThread.h"
#include "platform/ReplyDeadline.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <memory>
#include <utility>

namespace nuvra::status {

namespace {

// Fetches message media with the client's signature, made for each fetch as it starts.
class SignedMediaLoader : public kit::ImageDataLoader {
public:
    explicit SignedMediaLoader(std::weak_ptr<api::TwitterClient> client) : client_(std::move(client)) {}

    // A client that is gone or an address off the host ends at once: done runs before fetch
    // returns, and the returned cancel does nothing.
    std::function<void()> fetch(const QUrl& url, Done done) override {
        const std::shared_ptr<api::TwitterClient> client = client_.lock();
        const std::optional<QByteArray> authorization =
            client ? messageMediaAuthorization(url, *client) : std::optional<QByteArray>();
        if (!authorization) {
            done({}, QStringLiteral("not a message medium"));
            return [] {};
        }
        // The signature is for this address only: a redirect is not followed. The body is held to
        // its bound whatever the answer's status.
        platform::HttpFetch::Options options;
        options.headers = {{"Authorization", *authorization}};
        options.followRedirects = false;
        options.bounds.maxBodyBytes = kMaxMessageMediaBytes;
        options.bounds.idleTimeoutMs = 30000;
        options.bounds.deadlineMs = int(platform::kMediaDeadline.count());
        const QPointer<platform::HttpFetch> fetch = new platform::HttpFetch(url, options, QCoreApplication::instance());
        fetch->start([fetch, done] {
            fetch->deleteLater();
            const int status = fetch->statusCode();
            // An error status outranks a broken body: a 404 whose body passes the bound is
            // reported as HTTP 404, not as too large. An unfollowed redirect ends here too, as
            // HTTP 302 for example.
            if (fetch->failure() == platform::HttpFetch::Failure::tooLarge && status < 300)
                done({}, QStringLiteral("The medium is larger than %1 MB").arg(kMaxMessageMediaBytes / (1024 * 1024)));
            else if (fetch->failure() != platform::HttpFetch::Failure::none && status < 300)
                done({}, fetch->errorString());
            else if (status < 200 || status >= 300)
                done({}, QStringLiteral("HTTP %1").arg(status));
            else
                done(fetch->takeBody(), QString());
        });
        // Cancelling destroys a running fetch. After the fetch has finished and deleted itself the
        // QPointer is null, and deleting null does nothing.
        return [fetch] { delete fetch.data(); };
    }

private:
    std::weak_ptr<api::TwitterClient> client_;
};

} // namespace

bool isMessageMediaAddress(const QUrl& url, const api::ApiSettings& settings) {
    const QUrl& base = settings.messageMediaBase;
    if (!url.isValid() || url.host().isEmpty() || !base.isValid() || !api::OAuthClient::isAllowedAddress(url))
        return false;
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.scheme() == base.scheme() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == base.port(defaultPort) && url.userInfo().isEmpty();
}

std::optional<QByteArray> messageMediaAuthorization(const QUrl& url, const api::TwitterClient& client,
                                                    const api::ApiSettings& settings) {
    if (!client.oauthClient() || !isMessageMediaAddress(url, settings))
        return std::nullopt;
    return client.oauthClient()->buildAuthorizationHeader(api::HTTPMethodType::GET, url, {}, false).toUtf8();
}

kit::ImageRequest messageMediaRequest(const QUrl& url, const std::shared_ptr<api::TwitterClient>& client) {
    platform::assertMainThread("messageMediaRequest");
    kit::ImageRequest request;
    request.url = url;
    if (!client || !isMessageMediaAddress(url))
        return request;
    static QHash<const api::TwitterClient*,
                 std::pair<std::weak_ptr<api::TwitterClient>, std::shared_ptr<kit::ImageDataLoader>>>
        loaders;
    // The key is a bare pointer, and a new client can get the address of a destroyed one. The weak
    // pointer tells them apart: for a new slot or a dead client it locks to null, which differs
    // from the client, and the loader is made anew.
    auto& slot = loaders[client.get()];
    if (slot.first.lock() != client)
        slot = {client, std::make_shared<SignedMediaLoader>(client)};
    request.loader = slot.second;
    return request;
}

} // namespace nuvra::status
