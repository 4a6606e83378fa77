#include "status/MessageMediaRequest.h"

#include "api/OAuthClient.h"
#include "kit/ImageLoader.h"
#include "platform/HttpExchange.h"
#include "platform/MainThread.h"
#include "platform/ReplyDeadline.h"
#include "platform/TlsWarmUp.h"

#include <QHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>
#include <utility>

namespace nuvra::status {

namespace {

// Fetches message media with the client's signature, made for each fetch as it starts.
class SignedMediaLoader : public kit::ImageDataLoader {
public:
    explicit SignedMediaLoader(std::weak_ptr<api::TwitterClient> client) : client_(std::move(client)) {}

    std::function<void()> fetch(const QUrl& url, Done done) override {
        const std::shared_ptr<api::TwitterClient> client = client_.lock();
        const std::optional<QByteArray> authorization =
            client ? messageMediaAuthorization(url, *client) : std::optional<QByteArray>();
        if (!authorization) {
            done({}, QStringLiteral("not a message medium"));
            return [] {};
        }
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", *authorization);
        // The signature is for this address only: a redirect is not followed. The body is held to
        // its bound whatever the answer's status.
        platform::HttpExchange::Bounds bounds;
        bounds.maxBodyBytes = kMaxMessageMediaBytes;
        bounds.idleTimeoutMs = 30000;
        bounds.deadlineMs = int(platform::kMediaDeadline.count());
        const QPointer<platform::HttpExchange> exchange = new platform::HttpExchange(request, "GET", {}, bounds);
        auto cancelled = std::make_shared<bool>(false);
        const auto start = [exchange, done, cancelled] {
            if (!exchange || *cancelled)
                return;
            exchange->start([exchange, done, cancelled] {
                exchange->deleteLater();
                if (*cancelled)
                    return;
                const int status = exchange->statusCode();
                if (exchange->tooLarge())
                    done({},
                         QStringLiteral("The medium is larger than %1 MB").arg(kMaxMessageMediaBytes / (1024 * 1024)));
                else if (exchange->error() != QNetworkReply::NoError)
                    done({}, exchange->errorString());
                else if (status < 200 || status >= 300)
                    done({}, QStringLiteral("HTTP %1").arg(status));
                else
                    done(exchange->takeBody(), QString());
            });
        };
        // A secure connection waits for the TLS backend's load on its worker.
        if (url.scheme() == QLatin1String("https"))
            platform::afterTlsWarmUp(start);
        else
            start();
        return [exchange, cancelled] {
            *cancelled = true;
            if (exchange) {
                exchange->abort();
                exchange->deleteLater();
            }
        };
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
    auto& slot = loaders[client.get()];
    if (slot.first.lock() != client)
        slot = {client, std::make_shared<SignedMediaLoader>(client)};
    request.loader = slot.second;
    return request;
}

} // namespace nuvra::status
