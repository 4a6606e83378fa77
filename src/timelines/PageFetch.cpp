#include "timelines/PageFetch.h"

#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/ReplyDeadline.h"
#include "timelines/PageTitle.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace nuvra::timelines {

namespace {

QNetworkAccessManager& pageLoader() {
    static QNetworkAccessManager* manager = [] { return new QNetworkAccessManager(QCoreApplication::instance()); }();
    return *manager;
}

// The address policy of every other request: https anywhere, plain http only to this machine.
bool isWebAddress(const QUrl& url) {
    return platform::isAllowedNetworkAddress(url);
}

} // namespace

struct PageFetch::State {
    QPointer<QNetworkReply> reply;
    bool cancelled = false;
};

void PageFetch::cancel() const {
    platform::assertMainThread("PageFetch::cancel");
    if (!state_ || state_->cancelled)
        return;
    state_->cancelled = true;
    if (state_->reply)
        state_->reply->abort();
}

bool PageFetch::isCancelled() const {
    return state_ && state_->cancelled;
}

PageFetch fetchPageTitle(const QUrl& url, std::function<void(const std::optional<QString>& title)> completion) {
    platform::assertMainThread("fetchPageTitle");
    PageFetch fetch;
    fetch.state_ = std::make_shared<PageFetch::State>();
    const std::shared_ptr<PageFetch::State> state = fetch.state_;
    const auto complete = [state, completion](const std::optional<QString>& title) {
        if (!state->cancelled && completion)
            completion(title);
    };
    if (!isWebAddress(url)) {
        // Refused unsent; the answer still comes later, as every other one does.
        QTimer::singleShot(0, QCoreApplication::instance(), [complete] { complete(std::nullopt); });
        return fetch;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    // Every hop of a redirect is held to the same policy.
    QNetworkReply* reply = platform::getFollowingPolicy(pageLoader(), request);
    platform::endAtDeadline(reply);
    state->reply = reply;
    auto body = std::make_shared<QByteArray>();
    auto truncated = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, truncated] {
        body->append(reply->read(kMaxPageBytes - body->size()));
        if (body->size() >= kMaxPageBytes && reply->bytesAvailable() > 0) {
            *truncated = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, truncated, complete] {
        reply->deleteLater();
        if (!*truncated)
            body->append(reply->read(kMaxPageBytes - body->size()));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool transferred = reply->error() == QNetworkReply::NoError || *truncated;
        std::optional<QString> title;
        if (transferred && status == 200 && !body->isEmpty())
            if (const std::optional<QString> text = decodeUtf8(*body, *truncated))
                title = pageTitle(text->toUtf8());
        complete(title);
    });
    return fetch;
}

} // namespace nuvra::timelines
