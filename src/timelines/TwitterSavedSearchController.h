#pragma once

#include "api/TwitterClient.h"
#include "model/Status.h"
#include "model/TwitterList.h"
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

// The data source of a saved-search column: recent results of the search, kept in memory only.
// It fetches when its view asks (load or refresh) and at most once a minute. A refresh pages back
// through everything newer than the newest result held and stops asking once about 300 have come;
// load more fetches one older page. Retweets are dropped and the account's mute filters applied.
// Requests and reply handling run on the user-initiated global queue; every change of the rows and
// every call to the view on the main thread. Build with create(); hold by shared pointer.
class TwitterSavedSearchController final : public TimelineController,
                                           public std::enable_shared_from_this<TwitterSavedSearchController> {
public:
    static constexpr int kPageCount = 200;
    static constexpr int kRefreshLimit = 299; // another page is asked for while at most this many came
    static constexpr int kMinimumIntervalSeconds = 60;

    static std::shared_ptr<TwitterSavedSearchController>
    create(const model::Account& account, const model::TwitterSavedSearch& search, TimelineListView* view);
    static std::shared_ptr<TwitterSavedSearchController> create(const TimelineAccount& account, const QString& searchId,
                                                                const QString& name, const QString& query,
                                                                TimelineListView* view);

    QString title() const override { return title_; }
    int count() const override { return int(currentStatuses_.size()); }
    model::Status statusAt(int index) const override { return currentStatuses_.at(size_t(index)); }
    void load() override { refresh(); }
    void stopObserving() override {}
    void refresh() override;
    bool hasMore() const override { return hasMore_; }
    void loadMore(std::function<void()> completion) override;
    std::optional<QString> searchQuery() const override { return searchQuery_; }
    void setSearchQuery(const std::optional<QString>& query) override;
    void forEachStatus(const std::function<void(const model::Status&)>& visit) const override;

    const QString& searchId() const { return searchId_; }
    const QString& query() const { return query_; }
    const std::vector<model::Status>& statuses() const { return statuses_; }
    bool isUpdating() const { return isUpdating_; }

    // Rows matching a typed query: display text (ignoring case and diacritics), author name or
    // screen name (ignoring case).
    static bool matchesQuery(const model::Status& status, const QString& query);

private:
    TwitterSavedSearchController(const TimelineAccount& account, const QString& searchId, const QString& name,
                                 const QString& query, TimelineListView* view);
    void applyFilter();
    void search(const std::optional<QString>& sinceId, const std::optional<QString>& maxId,
                std::vector<model::Status> collected, std::function<void(std::vector<model::Status>)> completion);

    QString title_;
    bool hasMore_ = false;
    std::optional<QString> searchQuery_;
    TimelineAccount account_;
    TimelineViewRef view_;
    std::vector<model::Status> statuses_;
    std::vector<model::Status> currentStatuses_;
    QString searchId_;
    QString query_;
    bool isUpdating_ = false;
    std::optional<QDateTime> lastRefresh_;
    platform::DispatchQueue updateQueue_;
};

} // namespace nuvra::timelines
