#pragma once

#include "api/TwitterClient.h"
#include "model/Status.h"
#include "timelines/TimelineAccount.h"
#include "timelines/UserListController.h"

#include <memory>
#include <vector>

namespace nuvra::timelines {

// The accounts that retweeted a status (of a retweet: of the retweeted tweet), from one request
// of at most 100, kept in memory; no paging.
class RetweetersController final : public UserListController,
                                   public std::enable_shared_from_this<RetweetersController> {
public:
    static constexpr int kRetweetCount = 100;

    static std::shared_ptr<RetweetersController> create(const TimelineAccount& account, const model::Status& status,
                                                        UserListDisplay* view);

    QString title() const override { return QStringLiteral("Recent Retweets"); }
    int count() const override { return int(users_.size()); }
    model::User userAt(int index) const override { return users_.at(size_t(index)); }
    void load() override;
    bool hasMore() const override { return false; }
    void loadMore() override {}

    // The id whose retweeters are listed.
    const QString& statusId() const { return statusId_; }

private:
    RetweetersController(const TimelineAccount& account, const model::Status& status, UserListDisplay* view);

    TimelineAccount account_;
    QString statusId_;
    UserListDisplayRef view_;
    std::vector<model::User> users_;
};

} // namespace nuvra::timelines
