#pragma once

#include "timelines/TimelineController.h"
#include "users/UserTweetsLoader.h"

#include <memory>
#include <vector>

namespace nuvra::users {

// A tab of the profile's tweets over the shared loader: "Tweets" keeps the user's statuses
// without replies to others (a reply in the user's own thread stays) on every page; "Tweets &
// Replies" keeps everything. Rows change only as the loader's pages come. Main thread.
class UserTweetsController final : public timelines::TimelineController,
                                   public std::enable_shared_from_this<UserTweetsController> {
public:
    enum class Kind { tweets, tweetsAndReplies };
    static std::shared_ptr<UserTweetsController> create(const std::shared_ptr<UserTweetsLoader>& loader, Kind kind,
                                                        timelines::TimelineListView* view);

    // Whether the tab keeps the status.
    static bool keeps(Kind kind, const model::Status& status);

    QString title() const override;
    int count() const override { return int(statuses_.size()); }
    model::Status statusAt(int index) const override { return statuses_.at(size_t(index)); }
    void load() override { loader_->load(); }
    void stopObserving() override {}
    void refresh() override {}
    bool hasMore() const override { return loader_->hasMore(); }
    void loadMore(std::function<void()> completion) override;

private:
    UserTweetsController(const std::shared_ptr<UserTweetsLoader>& loader, Kind kind, timelines::TimelineListView* view);
    void add(const std::vector<model::Status>& page, bool first);

    std::shared_ptr<UserTweetsLoader> loader_;
    Kind kind_;
    timelines::TimelineViewRef view_;
    std::vector<model::Status> statuses_;
};

} // namespace nuvra::users
