#include "timelines/SearchResultController.h"

#include "model/Account.h"
#include "model/Announcements.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "api/FailureMessage.h"
#include "timelines/OlderPage.h"
#include "timelines/RefreshInterval.h"
#include "timelines/StatusIds.h"
#include "timelines/TimelineWrite.h"

namespace nuvra::timelines {

namespace {

// A reply's page mapped, without its retweets (how many were left goes into `nonRetweets`) and
// without what the account mutes. Runs on the mapping queue.
std::vector<model::Status> pageStatuses(const QString& accountId, const api::JSON& statuses, int* nonRetweets) {
    std::vector<model::Status> kept = withoutRetweets(model::Status::fromJsonArray(statuses, accountId));
    *nonRetweets = int(kept.size());
    return withoutMuted(accountId, std::move(kept));
}

} // namespace

SearchResultController::SearchResultController(const TimelineAccount& account, const QString& query,
                                               api::TwitterClient::SearchResultType type, TimelineListView* view)
    : title_(query),
      account_(account),
      view_(view),
      query_(query),
      type_(type),
      mappingQueue_(platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)) {}

std::shared_ptr<SearchResultController> SearchResultController::create(const model::Account& account,
                                                                       const QString& query,
                                                                       api::TwitterClient::SearchResultType type,
                                                                       TimelineListView* view) {
    return create(TimelineAccount::of(account), query, type, view);
}

std::shared_ptr<SearchResultController> SearchResultController::create(const TimelineAccount& account,
                                                                       const QString& query,
                                                                       api::TwitterClient::SearchResultType type,
                                                                       TimelineListView* view) {
    return std::shared_ptr<SearchResultController>(new SearchResultController(account, query, type, view));
}

void SearchResultController::refresh() {
    const QDateTime now = platform::Scheduler::shared().now();
    if (isUpdating_ || isWithinInterval(lastRefresh_, now, kMinimumIntervalSeconds)) {
        if (TimelineListView* view = view_.get())
            view->endRefreshing();
        return;
    }
    load();
}

void SearchResultController::retry() {
    if (isUpdating_)
        return;
    load();
}

void SearchResultController::endRefresh() {
    isUpdating_ = false;
    if (TimelineListView* view = view_.get())
        view->endRefreshing();
}

void SearchResultController::load() {
    lastRefresh_ = platform::Scheduler::shared().now();
    isUpdating_ = true;
    api::TwitterPage page;
    page.count = kPageCount;
    if (!statuses_.empty())
        page.sinceId = statuses_.front().id();
    std::weak_ptr<SearchResultController> weak = weak_from_this();
    const QString accountId = account_.id;
    account_.clientOrUnavailable()->searchStatuses(
        query_, type_, page, mappingQueue_, {},
        [weak, accountId](const api::JSON& statuses, const api::JSON&) {
            // Mapped here, on the mapping queue: the main thread only takes the page in.
            const bool isPage = statuses.asArray().has_value();
            int nonRetweets = 0;
            std::vector<model::Status> page =
                isPage ? pageStatuses(accountId, statuses, &nonRetweets) : std::vector<model::Status>();
            platform::DispatchQueue::main().async([weak, isPage, page = std::move(page)]() mutable {
                const auto self = weak.lock();
                if (!self)
                    return;
                self->loadFailure_.reset();
                if (!isPage) {
                    self->hasMore_ = false;
                    self->endRefresh();
                    return;
                }
                page.insert(page.end(), self->statuses_.begin(), self->statuses_.end());
                self->statuses_ = std::move(page);
                self->hasMore_ = !self->statuses_.empty();
                self->isUpdating_ = false;
                if (TimelineListView* view = self->view_.get()) {
                    view->reload(false);
                    view->endRefreshing();
                }
            });
        },
        [weak](const api::RequestError& error) {
            qCDebug(lcTimelines) << "search failed:" << error.description();
            platform::runOnMainNowOrLater(
                [weak, cancelled = error.isCancellation(), message = api::failureMessage(error)] {
                    const auto self = weak.lock();
                    if (!self)
                        return;
                    if (!cancelled)
                        self->loadFailure_ = message;
                    self->endRefresh();
                    // The view leaves its loading state for what it holds; the banner says why.
                    if (TimelineListView* view = self->view_.get())
                        view->reload(false);
                    if (!cancelled)
                        model::Announcements::postError(QStringLiteral("The search could not be loaded."));
                });
        });
}

void SearchResultController::loadMore(std::function<void()> completion) {
    if (!hasMore_ || statuses_.empty()) {
        if (completion)
            completion();
        return;
    }
    api::TwitterPage page;
    page.count = kPageCount;
    page.maxId = maxIdBelow(statuses_.back().id());
    hasMore_ = false;
    std::weak_ptr<SearchResultController> weak = weak_from_this();
    const QString accountId = account_.id;
    account_.clientOrUnavailable()->searchStatuses(
        query_, type_, page, mappingQueue_, {},
        [weak, accountId, completion](const api::JSON& statuses, const api::JSON&) {
            const bool isPage = statuses.asArray().has_value();
            int nonRetweets = 0;
            std::vector<model::Status> found =
                isPage ? pageStatuses(accountId, statuses, &nonRetweets) : std::vector<model::Status>();
            platform::DispatchQueue::main().async([weak, completion, isPage, nonRetweets, found = std::move(found)] {
                if (const auto self = weak.lock()) {
                    if (isPage) {
                        appendOlderPage(self->statuses_, found, self->view_.get());
                        self->hasMore_ = nonRetweets > 0;
                    } else {
                        self->hasMore_ = false;
                    }
                }
                if (completion)
                    completion();
            });
        },
        [completion](const api::RequestError& error) {
            qCInfo(lcTimelines) << "loading older search results failed:" << error.description();
            platform::runOnMainNowOrLater([completion] {
                if (completion)
                    completion();
            });
        });
}

} // namespace nuvra::timelines
