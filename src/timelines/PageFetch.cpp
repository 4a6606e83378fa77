#include "timelines/PageFetch.h"

#include "platform/HttpFetch.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/ReplyDeadline.h"
#include "timelines/PageTitle.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <limits>

namespace nuvra::timelines {

namespace {

// The address policy of every other request: https anywhere, plain http only to this machine.
bool isWebAddress(const QUrl& url) {
    return platform::isAllowedNetworkAddress(url);
}

} // namespace

struct PageFetch::State {
    QPointer<platform::HttpFetch> fetch;
    bool cancelled = false;
};

void PageFetch::cancel() const {
    platform::assertMainThread("PageFetch::cancel");
    if (!state_ || state_->cancelled)
        return;
    state_->cancelled = true;
    if (platform::HttpFetch* fetch = state_->fetch) {
        state_->fetch.clear();
        fetch->abort();
        fetch->deleteLater();
    }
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

    // Every hop of a redirect is held to the same policy, and only the first kMaxPageBytes of a
    // page are read: its title is near the top.
    platform::HttpFetch::Options options;
    // The receiver stops at kMaxPageBytes, whatever length the page announces.
    options.bounds.maxBodyBytes = std::numeric_limits<qint64>::max();
    options.bounds.idleTimeoutMs = 60000;
    options.bounds.deadlineMs = int(platform::kMediaDeadline.count());
    auto* page = new platform::HttpFetch(url, options, QCoreApplication::instance());
    state->fetch = page;
    auto body = std::make_shared<QByteArray>();
    auto truncated = std::make_shared<bool>(false);
    page->setBodyReceiver([body, truncated](QByteArrayView bytes) {
        body->append(bytes.first(std::min<qsizetype>(bytes.size(), kMaxPageBytes - body->size())));
        *truncated = body->size() >= kMaxPageBytes;
        return !*truncated;
    });
    page->start([page, body, truncated, complete] {
        page->deleteLater();
        const bool transferred = page->failure() == platform::HttpFetch::Failure::none || *truncated;
        std::optional<QString> title;
        if (transferred && page->statusCode() == 200 && !body->isEmpty())
            if (const std::optional<QString> text = decodeUtf8(*body, *truncated))
                title = pageTitle(text->toUtf8());
        complete(title);
    });
    return fetch;
}

} // namespace nuvra::timelines
