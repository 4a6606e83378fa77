#pragma once

#include "api/TwitterClient.h"
#include "platform/DispatchQueue.h"
#include "platform/Scheduler.h"
#include "timelines/PersistedTimelineUpdater.h"
#include "timelines/TimelineAccount.h"

#include <memory>

namespace nuvra::timelines {

// The likes column's own refresher: every 900 seconds and on request it replaces the stored likes
// of the signed-in account with the newest page as a whole (the replaced statuses are deleted
// with everything they own); load more appends the page below the oldest stored like. No
// connection test, no time gate, no mute filter. Replies are handled and the store written on its
// serial queue; completions run on the main thread after the write has committed.
class LikesTimelineUpdater final : public PersistedTimelineUpdater,
                                   public std::enable_shared_from_this<LikesTimelineUpdater> {
public:
    static constexpr int kIntervalSeconds = 900;
    static constexpr int kPageCount = 200;

    // Built on the main thread; the timer starts at once and first fires after 900 seconds.
    static std::shared_ptr<LikesTimelineUpdater> make(const TimelineAccount& account);

    void refresh(bool force, bool retry, RefreshCompletion completion) override;
    void update(bool force, std::function<void()> completion = {}) override;
    void loadMore(std::function<void(int added)> completion = {}) override;

private:
    explicit LikesTimelineUpdater(const TimelineAccount& account);
    // `completion` is told whether likes were stored.
    static void fetchNewest(api::TwitterClient& client, const QString& accountId,
                            const platform::DispatchQueue& workQueue, std::function<void(bool stored)> completion);
    static void fetchOlder(api::TwitterClient& client, const QString& accountId, const api::TwitterPage& page,
                           const platform::DispatchQueue& workQueue, std::function<void(int)> complete);

    QString accountId_;
    TimelineAccount account_;
    platform::DispatchQueue workQueue_;
    platform::Timer refreshTimer_;
};

} // namespace nuvra::timelines
