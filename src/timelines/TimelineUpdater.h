#pragma once

#include "api/TwitterClient.h"
#include "model/ConfirmedMarks.h"
#include "model/Status.h"
#include "model/Timelines.h"
#include "platform/DispatchQueue.h"
#include "platform/Scheduler.h"
#include "platform/SerialExecutor.h"
#include "store/Realm.h"
#include "timelines/NetworkReachability.h"
#include "timelines/PersistedTimelineUpdater.h"
#include "timelines/TimelineAccount.h"
#include "timelines/TimelineWrite.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nuvra::model {
class Account;
}

namespace nuvra::timelines {

// Keeps one stored status timeline of one account up to date: newer statuses on a repeating
// timer or on request (the whole gap down to the newest stored status, 200 a page, at most about
// 1000), older ones on request, each run passed through the account's mute filters and merged
// into the store in one write. It never hands statuses to a view: the controllers follow the
// stored timeline.
//
// Runs of one updater happen one at a time, in request order, on an asynchronous serial
// executor: a run holds no thread while it waits for the service. Replies, the filter pass and
// the store write run on the global default-priority queue; completions on the main thread.
//
// Each run asks the account for its client as it is then (renewed tokens take effect at the next
// run); a run for an account that is gone or whose tokens cannot be read ends without a request.
//
// A subclass names its stored timeline and its endpoint. Build updaters on the main thread and
// hold them by shared pointer (the timer holds them weakly).
class TimelineUpdater : public PersistedTimelineUpdater, public std::enable_shared_from_this<TimelineUpdater> {
public:
    static constexpr int kFirstLoadCount = 50;
    static constexpr int kPageCount = 200;
    static constexpr int kGapLimit = 1000;
    static constexpr int kMinimumIntervalSeconds = 60;

    const QString& name() const { return name_; }
    const QString& accountId() const { return account_.id; }
    bool hasRefreshTimer() const { return refreshTimer_.isActive(); }

    // Replaces the connection monitor (tests).
    void setReachability(std::shared_ptr<const NetworkReachability> reachability);

    // Returns at once; the refresh runs later. The completion runs exactly once on the main thread.
    void update(bool force, std::function<void()> completion = {}) override;
    void refresh(bool force, bool retry, RefreshCompletion completion) override;
    // Returns at once; the completion gets the number of statuses appended after filtering.
    void loadMore(std::function<void(int added)> completion = {}) override;

    // Runs fn on the main thread once every run queued so far has ended.
    void afterQueuedWork(std::function<void()> fn);

    // The updater's stored timeline on the given handle (null when it does not exist).
    virtual model::Timeline timeline(store::Realm& realm) const = 0;

    using FetchSuccess = std::function<void(const api::JSON& reply)>;
    using FetchFailure = std::function<void(const api::RequestError& error)>;
    // Starts one request for the page on the client; the reply is delivered on `queue`.
    virtual void fetch(api::TwitterClient& client, const api::TwitterPage& page, const platform::DispatchQueue& queue,
                       FetchSuccess success, FetchFailure failure) = 0;

    // What paging handed over.
    struct Collected {
        std::vector<model::Status> statuses; // newest first
        int pagesFetched = 0;
        bool failed = false;            // a request failed; `statuses` holds the pages before it
        std::optional<QString> failure; // what the failed request said
        std::optional<model::ConfirmedMarks::Clock::time_point> firstSent; // the first page's request
    };
    // Fetches from max id (exclusive) downwards on the client; with a since id, pages on until an
    // empty page or gapLimit statuses. Inside such a gap a reply that is no list counts as a failed
    // page. The completion runs on the completion queue.
    void loadStatuses(std::shared_ptr<api::TwitterClient> client, const std::optional<QString>& sinceId,
                      const std::optional<QString>& maxId, Collected collected,
                      std::function<void(Collected)> completion);

protected:
    // name: the updater's kind ("HomeTimelineUpdater"); the account's screen name and id are
    // appended. No timer when intervalMinutes is 0 or less.
    TimelineUpdater(const QString& name, const model::Account& account, int intervalMinutes);
    TimelineUpdater(const QString& name, const TimelineAccount& account, int intervalMinutes);

    // Starts the repeating timer; called by the factories once the updater is held by a shared pointer.
    void startTimer();

private:
    // asked: someone waits for the outcome (not the timer).
    void syncUpdate(bool force, bool retry, bool asked, RefreshCompletion completion,
                    platform::SerialExecutor::Completion done);
    void syncLoadMore(std::function<void(int)> completion, platform::SerialExecutor::Completion done);
    void storeRefresh(Collected collected, bool hadSinceId, RefreshCompletion completion,
                      platform::SerialExecutor::Completion done);
    TimelineLocator locator() const;

    QString name_;
    TimelineAccount account_;
    std::shared_ptr<const NetworkReachability> reachability_;
    std::unique_ptr<platform::SerialExecutor> workQueue_;
    platform::DispatchQueue completionQueue_;
    int intervalMinutes_ = 0;
    platform::Timer refreshTimer_;
};

} // namespace nuvra::timelines
