#pragma once

#include "model/Status.h"
#include "platform/DispatchQueue.h"
#include "timelines/TimelineAccount.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nuvra::users {

// One user's timeline, 200 statuses a page downward from the newest, in memory only, shared by the
// three tabs of the profile's tweets. Observers hear of the first page, of every later page and of
// each failure; a failed page may be asked for again. Requests and mapping on the user-initiated
// global queue, everything else on the main thread. At most one request at a time.
class UserTweetsLoader : public std::enable_shared_from_this<UserTweetsLoader> {
public:
    static constexpr int kPageCount = 200;
    using PageObserver = std::function<void(const std::vector<model::Status>& page)>;
    using FailureObserver = std::function<void(const QString& message)>;

    static std::shared_ptr<UserTweetsLoader> create(const timelines::TimelineAccount& account, const QString& userId);

    // Each observer is told in the order it was added; an observer checks itself that its owner
    // is still there.
    void addLoadObserver(PageObserver observer) { onLoad_.push_back(std::move(observer)); }
    void addMoreObserver(PageObserver observer) { onMore_.push_back(std::move(observer)); }
    void addFailureObserver(FailureObserver observer) { onFailure_.push_back(std::move(observer)); }

    // The first page, once (again after it failed).
    void load();
    // The page below the oldest status, when more may come.
    void loadMore();

    bool hasMore() const { return hasMore_; }
    bool isLoading() const { return inFlight_; }
    bool firstLoadComplete() const { return firstLoadComplete_; }
    const std::vector<model::Status>& statuses() const { return statuses_; }

    // "max_id" for the page below a status: its id minus one, in 64-bit arithmetic; none when the
    // id is not a positive decimal number.
    static std::optional<QString> maxIdBelow(const QString& statusId);

private:
    UserTweetsLoader(const timelines::TimelineAccount& account, const QString& userId);
    void fetch(const std::optional<QString>& maxId, bool first);

    timelines::TimelineAccount account_;
    QString userId_;
    platform::DispatchQueue updateQueue_;
    std::vector<model::Status> statuses_;
    std::vector<PageObserver> onLoad_;
    std::vector<PageObserver> onMore_;
    std::vector<FailureObserver> onFailure_;
    bool hasMore_ = false;
    bool inFlight_ = false;
    bool firstLoadComplete_ = false;
};

} // namespace nuvra::users
