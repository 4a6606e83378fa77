#pragma once

#include "api/TwitterClient.h"
#include "model/Status.h"
#include "model/User.h"
#include "platform/DispatchQueue.h"
#include "timelines/TimelineAccount.h"
#include "timelines/TimelineController.h"

#include <memory>
#include <vector>

namespace nuvra::model {
class Account;
}

namespace nuvra::timelines {

// The tweets one user wrote, 100 a page, fetched on demand and kept in memory. Replies arrive on
// the main thread. No refresh: refresh() and stopObserving() are not offered.
class UserHomeTimelineController final : public TimelineController,
                                         public std::enable_shared_from_this<UserHomeTimelineController> {
public:
    static constexpr int kPageCount = 100;
    static std::shared_ptr<UserHomeTimelineController> create(const TimelineAccount& account, const model::User& user,
                                                              TimelineListView* view);

    QString title() const override { return QStringLiteral("Tweets"); }
    int count() const override { return int(statuses_.size()); }
    model::Status statusAt(int index) const override { return statuses_.at(size_t(index)); }
    void load() override;
    void stopObserving() override { notImplemented(); }
    void refresh() override { notImplemented(); }
    bool hasMore() const override { return hasMore_; }
    void loadMore(std::function<void()> completion) override;

private:
    UserHomeTimelineController(const TimelineAccount& account, const model::User& user, TimelineListView* view);
    void fetch(const std::optional<QString>& maxId, std::function<void()> completion);

    bool hasMore_ = false;
    TimelineAccount account_;
    QString userId_;
    TimelineViewRef view_;
    std::vector<model::Status> statuses_;
};

// The 200 most recent tweets that mention one user ("@" + screen name), without retweets; one
// page, no paging.
class UserMentionsTimelineController final : public TimelineController,
                                             public std::enable_shared_from_this<UserMentionsTimelineController> {
public:
    static constexpr int kPageCount = 200;
    static std::shared_ptr<UserMentionsTimelineController> create(const TimelineAccount& account,
                                                                  const model::User& user, TimelineListView* view);

    QString title() const override { return QStringLiteral("Mentions"); }
    int count() const override { return int(statuses_.size()); }
    model::Status statusAt(int index) const override { return statuses_.at(size_t(index)); }
    void load() override;
    void stopObserving() override { notImplemented(); }
    void refresh() override { notImplemented(); }
    void loadMore(std::function<void()>) override { notImplemented(); }

private:
    UserMentionsTimelineController(const TimelineAccount& account, const model::User& user, TimelineListView* view);

    TimelineAccount account_;
    QString screenName_;
    TimelineViewRef view_;
    std::vector<model::Status> statuses_;
};

// The tweets one user liked, 200 a page: load() (and refresh()) puts newer likes on top, load more
// appends older ones. Requests and mapping run on the user-initiated global queue; rows, flags and
// the view change on the main thread.
class UserLikesTimelineController final : public TimelineController,
                                          public std::enable_shared_from_this<UserLikesTimelineController> {
public:
    static constexpr int kPageCount = 200;
    static std::shared_ptr<UserLikesTimelineController> create(const TimelineAccount& account, const model::User& user,
                                                               TimelineListView* view);

    QString title() const override { return QStringLiteral("Likes"); }
    int count() const override { return int(statuses_.size()); }
    model::Status statusAt(int index) const override { return statuses_.at(size_t(index)); }
    void load() override;
    void stopObserving() override { notImplemented(); }
    void refresh() override { load(); }
    bool hasMore() const override { return hasMore_; }
    void loadMore(std::function<void()> completion) override;

    bool isUpdating() const { return isUpdating_; }

private:
    UserLikesTimelineController(const TimelineAccount& account, const model::User& user, TimelineListView* view);

    bool hasMore_ = false;
    bool isUpdating_ = false;
    TimelineAccount account_;
    QString userId_;
    TimelineViewRef view_;
    std::vector<model::Status> statuses_;
    platform::DispatchQueue updateQueue_;
};

} // namespace nuvra::timelines
