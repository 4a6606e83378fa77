#pragma once

#include "model/TwitterList.h"
#include "timelines/TimelineUpdater.h"

namespace nuvra::model {
class Account;
}

namespace nuvra::timelines {

class MessagesUpdater;

// The account's home timeline from "statuses/home_timeline.json".
class HomeTimelineUpdater final : public TimelineUpdater {
public:
    // The account's shared updater, built (with its 3-minute timer) on first use. Main thread.
    static std::shared_ptr<HomeTimelineUpdater> updater(const model::Account& account);
    // A new updater outside the registry.
    static std::shared_ptr<HomeTimelineUpdater> make(const TimelineAccount& account, int intervalMinutes = 3);

    model::Timeline timeline(store::Realm& realm) const override;
    void fetch(api::TwitterClient& client, const api::TwitterPage& page, const platform::DispatchQueue& queue,
               FetchSuccess success, FetchFailure failure) override;

private:
    using TimelineUpdater::TimelineUpdater;
};

// The account's mentions from "statuses/mentions_timeline.json".
class MentionsUpdater final : public TimelineUpdater {
public:
    static std::shared_ptr<MentionsUpdater> updater(const model::Account& account);
    static std::shared_ptr<MentionsUpdater> make(const TimelineAccount& account, int intervalMinutes = 3);

    model::Timeline timeline(store::Realm& realm) const override;
    void fetch(api::TwitterClient& client, const api::TwitterPage& page, const platform::DispatchQueue& queue,
               FetchSuccess success, FetchFailure failure) override;

private:
    using TimelineUpdater::TimelineUpdater;
};

// One list's statuses for one account from "lists/statuses.json".
class TwitterListUpdater final : public TimelineUpdater {
public:
    // Keyed by the account and the list together.
    static std::shared_ptr<TwitterListUpdater> updater(const model::TwitterList& list, const model::Account& account);
    static std::shared_ptr<TwitterListUpdater> make(const QString& listId, const QString& listName,
                                                    const TimelineAccount& account, int intervalMinutes = 3);

    const QString& listId() const { return listId_; }

    model::Timeline timeline(store::Realm& realm) const override;
    void fetch(api::TwitterClient& client, const api::TwitterPage& page, const platform::DispatchQueue& queue,
               FetchSuccess success, FetchFailure failure) override;

private:
    TwitterListUpdater(const QString& listId, const QString& listName, const TimelineAccount& account,
                       int intervalMinutes);
    QString listId_;
};

// Drops the account's home, mentions, list and direct-message updaters from the registries (main
// thread). An updater a controller still holds lives on until the controller lets it go.
void removeUpdaters(const QString& accountId);

// Every registered updater of an account, for the window's refresh of all columns.
std::vector<std::shared_ptr<TimelineUpdater>> registeredTimelineUpdaters(const QString& accountId);

// An account signed in again: its registered timelines and messages are fetched at once, however
// recently they were tried (the refreshes that failed as its session ended were stamped too).
// Main thread.
void refreshSignedInAgain(const QString& accountId);

} // namespace nuvra::timelines
