/*
 * Feeds a timeline view with the results of one saved search. refresh() asks for rows newer than
 * the first one held and puts them in front, while loadMore() asks for rows older than the last
 * one and appends them. Both run search() on updateQueue_ and carry its result to the main queue,
 * where statuses_ is changed. The view counts and reads currentStatuses_, which applyFilter()
 * derives from statuses_ and searchQuery_, so it has to run after a change to either and before
 * the view reloads.
 */
#include "timelines/TwitterSavedSearchController.h"

#include "model/Account.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "timelines/RefreshInterval.h"
#include "timelines/StatusIds.h"
#include "timelines/TimelineWrite.h"

namespace nuvra::timelines {

TwitterSavedSearchController::TwitterSavedSearchController(const TimelineAccount& account, const QString& searchId,
                                                           const QString& name, const QString& query,
                                                           TimelineListView* view)
    : title_(name),
      account_(account),
      view_(view),
      searchId_(searchId),
      query_(query),
      updateQueue_(platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)) {}

std::shared_ptr<TwitterSavedSearchController>
TwitterSavedSearchController::create(const model::Account& account, const model::TwitterSavedSearch& search,
                                     TimelineListView* view) {
    return create(TimelineAccount::of(account), search.id(), search.name(), search.query(), view);
}

std::shared_ptr<TwitterSavedSearchController>
TwitterSavedSearchController::create(const TimelineAccount& account, const QString& searchId, const QString& name,
                                     const QString& query, TimelineListView* view) {
    // The object must be owned by a shared_ptr before refresh() or loadMore() runs, because
    // shared_from_this() needs an owner. The constructor is private, so std::make_shared could not
    // call it.
    return std::shared_ptr<TwitterSavedSearchController>(
        new TwitterSavedSearchController(account, searchId, name, query, view));
}

bool TwitterSavedSearchController::matchesQuery(const model::Status& status, const QString& query) {
    if (containsIgnoringCaseAndDiacritics(status.displayText(), query))
        return true;
    // A status without an author can match by its text only.
    const model::User author = status.user();
    return !author.isNull() &&
           (containsIgnoringCase(author.name(), query) || containsIgnoringCase(author.screenName(), query));
}

void TwitterSavedSearchController::applyFilter() {
    // Only an absent query switches the filter off. With a query, the matching rows keep their
    // order from statuses_, which itself is left whole so that a later query can bring rows back.
    if (!searchQuery_) {
        currentStatuses_ = statuses_;
        return;
    }
    currentStatuses_.clear();
    for (const model::Status& status : statuses_)
        if (matchesQuery(status, *searchQuery_))
            currentStatuses_.push_back(status);
}

void TwitterSavedSearchController::setSearchQuery(const std::optional<QString>& query) {
    platform::assertMainThread("TwitterSavedSearchController::setSearchQuery");
    searchQuery_ = query;
    applyFilter();
    // The view hears of the narrowed rows before anything else runs: its table would otherwise
    // ask for rows of the list as it was.
    if (TimelineListView* view = view_.get())
        view->reload(false);
}

void TwitterSavedSearchController::refresh() {
    platform::assertMainThread("TwitterSavedSearchController::refresh");
    const QDateTime now = platform::Scheduler::shared().now();
    // A refresh already running or started too recently turns this call into a no-op for the
    // network. With the interval of 60 seconds, a call 30 seconds after the last start sends
    // nothing and only ends the view's refresh indicator.
    if (isUpdating_ || isWithinInterval(lastRefresh_, now, kMinimumIntervalSeconds)) {
        if (TimelineListView* view = view_.get())
            view->endRefreshing();
        return;
    }
    // The time is taken at the start, so a refresh that later fails counts towards the interval
    // too.
    lastRefresh_ = now;
    isUpdating_ = true;
    // Rows are held newest first, so the front one bounds the request. With no rows there is no
    // bound, and search() then stops after a single page.
    std::optional<QString> sinceId;
    if (!statuses_.empty())
        sinceId = statuses_.front().id();
    std::weak_ptr<TwitterSavedSearchController> weak = weak_from_this();
    auto self = shared_from_this();
    // The task holds the controller strongly until search() has been called, but the reply holds
    // it weakly, so a controller released in the meantime is not kept alive and its result is
    // dropped.
    updateQueue_.async([self, weak, sinceId] {
        self->search(sinceId, std::nullopt, {}, [weak](std::vector<model::Status> found) {
            platform::DispatchQueue::main().async([weak, found = std::move(found)] {
                const auto self = weak.lock();
                if (!self)
                    return;
                std::vector<model::Status> merged = found;
                // New rows go before the held ones: found [70, 60] and held [50, 40] become [70,
                // 60, 50, 40]. The next refresh reads front() and loadMore() reads back(), so both
                // depend on this order.
                merged.insert(merged.end(), self->statuses_.begin(), self->statuses_.end());
                self->statuses_ = std::move(merged);
                self->hasMore_ = !self->statuses_.empty();
                // This is reached after a failed request as well, since search() reports an error
                // through the same completion, with whatever it had collected. Otherwise the flag
                // would block later refreshes.
                self->isUpdating_ = false;
                self->applyFilter();
                if (TimelineListView* view = self->view_.get()) {
                    view->endRefreshing();
                    view->reload(false);
                }
            });
        });
    });
}

void TwitterSavedSearchController::loadMore(std::function<void()> completion) {
    if (!hasMore_ || statuses_.empty()) {
        if (completion)
            completion();
        return;
    }
    const QString maxId = statuses_.back().id();
    // Cleared before the request goes out, so that a second call right after this one returns at
    // the check above instead of asking for the same page.
    hasMore_ = false;
    std::weak_ptr<TwitterSavedSearchController> weak = weak_from_this();
    auto self = shared_from_this();
    updateQueue_.async([self, weak, maxId, completion] {
        self->search(std::nullopt, maxId, {}, [weak, completion](std::vector<model::Status> found) {
            platform::DispatchQueue::main().async([weak, completion, found = std::move(found)] {
                if (const auto self = weak.lock()) {
                    if (!found.empty()) {
                        self->statuses_.insert(self->statuses_.end(), found.begin(), found.end());
                        self->applyFilter();
                        if (TimelineListView* view = self->view_.get())
                            view->reload(false);
                    } else {
                        self->hasMore_ = false;
                    }
                }
                // Called even when the controller is gone or nothing was found, so the caller is
                // not left waiting.
                if (completion)
                    completion();
            });
        });
    });
}

// Fetches one page, adds its rows to collected and, for a refresh, calls itself for the next older
// page. The completion is handed down the chain and called by the last step, on updateQueue_ when
// a reply arrives, so callers must move to the main queue themselves.
void TwitterSavedSearchController::search(const std::optional<QString>& sinceId, const std::optional<QString>& maxId,
                                          std::vector<model::Status> collected,
                                          std::function<void(std::vector<model::Status>)> completion) {
    api::TwitterPage page;
    page.count = kPageCount;
    page.sinceId = sinceId;
    // The service treats max_id as inclusive, so the bound is moved below the given id. Without
    // that, the last row of one page would come again as the first of the next.
    page.maxId = maxIdBelow(maxId);
    std::weak_ptr<TwitterSavedSearchController> weak = weak_from_this();
    const QString accountId = account_.id;
    // Both handlers need the rows collected so far, so they share one vector and the handler that
    // runs moves it out.
    auto shared = std::make_shared<std::vector<model::Status>>(std::move(collected));
    account_.clientOrUnavailable()->searchStatuses(
        query_, api::TwitterClient::SearchResultType::recent, page, updateQueue_, {},
        [weak, accountId, sinceId, shared, completion](const api::JSON& statuses, const api::JSON&) {
            std::vector<model::Status> collected = std::move(*shared);
            const auto self = weak.lock();
            const std::optional<api::JSON::Array> elements = statuses.asArray();
            if (!self || !elements || elements->isEmpty()) {
                completion(std::move(collected));
                return;
            }
            std::vector<model::Status> kept = withoutRetweets(model::Status::fromJsonArray(statuses, accountId));
            // The next bound comes from the rows before muting. A page whose rows are all muted
            // therefore still moves the paging on.
            std::optional<QString> nextMax;
            if (!kept.empty())
                nextMax = kept.back().id();
            const size_t unfiltered = kept.size();
            std::vector<model::Status> filtered = withoutMuted(accountId, std::move(kept));
            // Computed before the rows are added, as collected grows below. With 150 collected, a
            // page of 149 gives 299 and another page is asked for, while a page of 150 gives 300
            // and ends the run. loadMore() passes no sinceId and so gets one page.
            const bool pageOn = sinceId && unfiltered > 0 && collected.size() + unfiltered <= size_t(kRefreshLimit);
            collected.insert(collected.end(), filtered.begin(), filtered.end());
            if (pageOn) {
                self->search(sinceId, nextMax, std::move(collected), completion);
                return;
            }
            completion(std::move(collected));
        },
        [shared, completion](const api::RequestError& error) {
            qCDebug(lcTimelines) << "saved search failed:" << error.description();
            // Pages that arrived before the error are still delivered.
            completion(std::move(*shared));
        });
}

// Visits the held rows whether or not the typed query hides them from the view.
void TwitterSavedSearchController::forEachStatus(const std::function<void(const model::Status&)>& visit) const {
    for (const model::Status& status : statuses_)
        visit(status);
}

} // namespace nuvra::timelines
