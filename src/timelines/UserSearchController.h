#pragma once

#include "api/TwitterClient.h"
#include "model/User.h"
#include "timelines/TimelineAccount.h"
#include "timelines/UserListController.h"

#include <memory>
#include <vector>

namespace nuvra::model {
class Account;
}

namespace nuvra::timelines {

// The users of a people search, 20 a page, appended page after page; kept in memory only. A
// failed page is reported to the view (its error state) and in a banner.
class UserSearchController final : public UserListController,
                                   public std::enable_shared_from_this<UserSearchController> {
public:
    static constexpr int kPageCount = 20;

    static std::shared_ptr<UserSearchController> create(const TimelineAccount& account, const QString& query,
                                                        UserListDisplay* view);

    QString title() const override { return query_; }
    int count() const override { return int(users_.size()); }
    model::User userAt(int index) const override { return users_.at(size_t(index)); }
    void load() override;
    bool hasMore() const override { return hasMore_; }
    void loadMore() override;

    int currentPage() const { return currentPage_; }

private:
    UserSearchController(const TimelineAccount& account, const QString& query, UserListDisplay* view);
    void request();

    TimelineAccount account_;
    QString query_;
    UserListDisplayRef view_;
    std::vector<model::User> users_;
    bool hasMore_ = false;
    int currentPage_ = 1;
};

} // namespace nuvra::timelines
