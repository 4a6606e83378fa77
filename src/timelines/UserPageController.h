#pragma once

#include "api/RequestError.h"
#include "api/TwitterClient.h"
#include "model/TwitterList.h"
#include "model/User.h"
#include "api/FailureMessage.h"
#include "timelines/TimelineAccount.h"
#include "timelines/UserListController.h"

#include <memory>
#include <optional>
#include <vector>

namespace nuvra::timelines {

// A user list read from the service in cursor pages of 200, kept in memory: each page is appended
// and the next cursor (none, or "0", at the end) allows one more request. A failed page leaves the
// users as they were, tells the view, and may be asked again. Replies on the main thread.
class UserPageController : public UserListController, public std::enable_shared_from_this<UserPageController> {
public:
    static constexpr int kPageCount = 200;

    int count() const override { return int(users_.size()); }
    model::User userAt(int index) const override { return users_.at(size_t(index)); }
    void load() override;
    bool hasMore() const override { return nextCursor_.has_value() && !loading_; }
    void loadMore() override;

    bool isLoading() const { return loading_; }

protected:
    UserPageController(const TimelineAccount& account, UserListDisplay* view);
    // Sends the request of one page (no cursor: the first).
    virtual void fetchPage(api::TwitterClient& client, const std::optional<QString>& cursor,
                           api::TwitterClient::CursorPageSuccess success, api::TwitterClient::Failure failure) = 0;

    TimelineAccount account_;

private:
    void request(const std::optional<QString>& cursor);

    UserListDisplayRef view_;
    std::vector<model::User> users_;
    std::optional<QString> nextCursor_;
    bool loading_ = false;
    bool loadedOnce_ = false;
};

// A user's followers ("followers/list.json") or the accounts they follow ("friends/list.json").
class UserFollowersController final : public UserPageController {
public:
    enum class Kind { followers, following };
    static std::shared_ptr<UserFollowersController> create(const TimelineAccount& account, const model::User& user,
                                                           Kind kind, UserListDisplay* view);

    QString title() const override;
    Kind kind() const { return kind_; }
    const QString& userId() const { return userId_; }

private:
    UserFollowersController(const TimelineAccount& account, const model::User& user, Kind kind, UserListDisplay* view);
    void fetchPage(api::TwitterClient& client, const std::optional<QString>& cursor,
                   api::TwitterClient::CursorPageSuccess success, api::TwitterClient::Failure failure) override;

    QString userId_;
    Kind kind_;
};

// The members of a list ("lists/members.json").
class ListMembersController final : public UserPageController {
public:
    static std::shared_ptr<ListMembersController> create(const TimelineAccount& account, const model::TwitterList& list,
                                                         UserListDisplay* view);

    QString title() const override { return QStringLiteral("Members"); }
    const QString& listId() const { return listId_; }

private:
    ListMembersController(const TimelineAccount& account, const QString& listId, UserListDisplay* view);
    void fetchPage(api::TwitterClient& client, const std::optional<QString>& cursor,
                   api::TwitterClient::CursorPageSuccess success, api::TwitterClient::Failure failure) override;

    QString listId_;
};

} // namespace nuvra::timelines
