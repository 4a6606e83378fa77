#pragma once

#include "api/TwitterClient.h"
#include "model/DirectMessageEvent.h"
#include "platform/DispatchQueue.h"
#include "platform/Scheduler.h"
#include "platform/SerialExecutor.h"
#include "timelines/NetworkReachability.h"
#include "timelines/TimelineAccount.h"

#include <functional>
#include <memory>
#include <vector>

namespace nuvra::model {
class Account;
}

namespace nuvra::timelines {

// Keeps the stored direct messages of one account up to date: every 180 seconds and on request
// it fetches the newest 50 events and, while a whole page is new and the service names a next
// cursor, the pages after it (at most maxPages in all), so that a burst of more messages than one
// page holds skips none. Where a walk stops at that bound its cursor is kept, and the next sync,
// once its own walk from the newest page has met a stored message, resumes there until it meets
// one too. It stores the events not stored yet with the profiles of their partners,
// and records the sync in the account's DirectMessageUpdate. A sync within 120 seconds
// of the last one is skipped. One sync at a time per account, on an asynchronous serial executor;
// its store writes run on the shared default-priority queue, never in a turn of the main thread.
// Each sync takes the account's client as it is then; nothing is written for an account that has
// been removed meanwhile.
class MessagesUpdater : public std::enable_shared_from_this<MessagesUpdater> {
public:
    static constexpr int kIntervalSeconds = 180;
    static constexpr int kMinimumIntervalSeconds = 120;
    static constexpr int kEventCount = 50;
    // Pages one sync follows at most (the oldest new messages beyond them wait for the next one).
    static constexpr int kMaxPages = 10;

    // The account's shared updater, built on first use (main thread).
    static std::shared_ptr<MessagesUpdater> updater(const model::Account& account);
    static std::shared_ptr<MessagesUpdater> make(const TimelineAccount& account, bool withTimer = true);
    static void removeUpdater(const QString& accountId);
    // The account's shared updater when one is built; null otherwise (main thread).
    static std::shared_ptr<MessagesUpdater> registered(const QString& accountId);

    const QString& name() const { return name_; }
    const QString& accountId() const { return account_.id; }
    void setReachability(std::shared_ptr<const NetworkReachability> reachability);

    // Returns at once; the completion runs exactly once on the main thread when the sync ended.
    void update(bool force, std::function<void()> completion = {});
    // A forced update that also skips the 120-second limit: the last sync's failure (an ended
    // session's) is no reason to wait.
    void updateNow();

private:
    explicit MessagesUpdater(const TimelineAccount& account);
    void sync(bool force, bool retry, std::function<void()> completion, platform::SerialExecutor::Completion done);
    struct Fetch;
    void fetchPage(const std::shared_ptr<Fetch>& fetch, const std::optional<QString>& cursor);
    void handleEvents(const std::shared_ptr<Fetch>& fetch, const api::JSON& reply);
    void fetchPartners(const std::shared_ptr<Fetch>& fetch);
    // False when nothing could be written.
    bool storeEvents(const api::JSON& users, std::vector<model::DirectMessageEvent> events);

    QString name_;
    TimelineAccount account_;
    std::shared_ptr<const NetworkReachability> reachability_;
    std::unique_ptr<platform::SerialExecutor> workQueue_;
    platform::DispatchQueue completionQueue_;
    platform::Timer refreshTimer_;
    // Cursors where earlier syncs stopped at the page bound, newest first; read and written only
    // by the sync under way (syncs run one at a time).
    QStringList gaps_;
};

} // namespace nuvra::timelines
