#pragma once

#include "api/TwitterClient.h"
#include "model/Status.h"
#include "platform/DispatchQueue.h"
#include "timelines/TimelineAccount.h"
#include "timelines/TimelineController.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace nuvra::model {
class Account;
}

namespace nuvra::timelines {

// The statuses of one query and result type (recent or popular), fetched on demand and kept in
// memory. A refresh asks for everything newer than the newest result held, at most once a minute
// and never while one is in flight; load more asks for one older page. Retweets are dropped and
// the account's mute filters applied. A reply's page is mapped and filtered on a worker queue; the
// results are taken in and shown on the main thread. A failed fetch is kept as the load failure
// (the view says so, and offers another try) until a later one is answered. Build with create().
class SearchResultController final : public TimelineController,
                                     public std::enable_shared_from_this<SearchResultController> {
public:
    static constexpr int kPageCount = 200;
    static constexpr int kMinimumIntervalSeconds = 60;

    static std::shared_ptr<SearchResultController> create(const model::Account& account, const QString& query,
                                                          api::TwitterClient::SearchResultType type,
                                                          TimelineListView* view);
    static std::shared_ptr<SearchResultController> create(const TimelineAccount& account, const QString& query,
                                                          api::TwitterClient::SearchResultType type,
                                                          TimelineListView* view);

    QString title() const override { return title_; }
    int count() const override { return int(statuses_.size()); }
    model::Status statusAt(int index) const override { return statuses_.at(size_t(index)); }
    void load() override;
    void stopObserving() override {}
    void refresh() override;
    std::optional<QString> loadFailure() const override { return loadFailure_; }
    // Asks again at once, however recent the failed fetch.
    void retry() override;
    bool hasMore() const override { return hasMore_; }
    void loadMore(std::function<void()> completion) override;

    bool isUpdating() const { return isUpdating_; }

private:
    SearchResultController(const TimelineAccount& account, const QString& query,
                           api::TwitterClient::SearchResultType type, TimelineListView* view);
    void endRefresh();

    QString title_;
    bool hasMore_ = false;
    TimelineAccount account_;
    TimelineViewRef view_;
    std::vector<model::Status> statuses_;
    QString query_;
    api::TwitterClient::SearchResultType type_;
    bool isUpdating_ = false;
    std::optional<QString> loadFailure_;
    std::optional<QDateTime> lastRefresh_;
    platform::DispatchQueue mappingQueue_; // where a reply's page is mapped and filtered
};

} // namespace nuvra::timelines
