/*
 * Gives each of three timeline kinds its stored timeline and its service request, and leaves
 * paging, filtering and timing to the base class. The updater() functions look up a process-wide
 * table by account, or by account and list, and build an entry on a miss; make() builds an updater
 * that no table holds. Both routes start the timer only once a shared pointer owns the object.
 * Removal, listing and the forced refresh by account id work on the same tables, which have no
 * lock and so are touched behind main-thread assertions.
 */
#include "timelines/TimelineUpdaters.h"

#include "model/Account.h"
#include "platform/MainThread.h"
#include "timelines/MessagesUpdater.h"

#include <map>

namespace nuvra::timelines {

namespace {

// Process-wide tables, used on the main thread only.
struct Registries {
    // Keyed by account id. The pointer held here keeps an updater alive, and with it the timer
    // that holds it only weakly, even while no controller uses it.
    std::map<QString, std::shared_ptr<HomeTimelineUpdater>> home;
    std::map<QString, std::shared_ptr<MentionsUpdater>> mentions;
    // The account id comes first in the key and the list id second, and the per-account scans
    // below rely on that order. List 7 seen from accounts A and B has two entries, {A, 7} and {B,
    // 7}.
    std::map<std::pair<QString, QString>, std::shared_ptr<TwitterListUpdater>> lists;
};

Registries& registries() {
    static Registries tables;
    return tables;
}

// The client reports the JSON together with the HTTP response, while paging wants the JSON alone.
// The callback is moved into the returned closure because the reply comes after fetch has
// returned.
api::TwitterClient::Success replyOnly(TimelineUpdater::FetchSuccess success) {
    return [success = std::move(success)](const api::JSON& json, const api::HTTPResponse&) { success(json); };
}

} // namespace

// --- home

std::shared_ptr<HomeTimelineUpdater> HomeTimelineUpdater::make(const TimelineAccount& account, int intervalMinutes) {
    // Uses new because the constructor is not public and std::make_shared could not reach it.
    // startTimer cannot move into the constructor: until a shared pointer owns the object, there
    // is nothing for the timer to hold weakly.
    std::shared_ptr<HomeTimelineUpdater> updater(
        new HomeTimelineUpdater(QStringLiteral("HomeTimelineUpdater"), account, intervalMinutes));
    updater->startTimer();
    return updater;
}

std::shared_ptr<HomeTimelineUpdater> HomeTimelineUpdater::updater(const model::Account& account) {
    platform::assertMainThread("HomeTimelineUpdater::updater");
    // operator[] adds a null pointer for an unknown account, and the reference lets the next lines
    // fill that same entry. Later calls return the first updater, so the account details read at
    // that time stay in use.
    auto& slot = registries().home[account.id()];
    if (!slot)
        slot = make(TimelineAccount::of(account));
    return slot;
}

model::Timeline HomeTimelineUpdater::timeline(store::Realm& realm) const {
    return model::HomeTimeline::find(realm, accountId());
}

void HomeTimelineUpdater::fetch(api::TwitterClient& client, const api::TwitterPage& page,
                                const platform::DispatchQueue& queue, FetchSuccess success, FetchFailure failure) {
    // One call sends one request. Which page to ask for next is decided by the caller, from the
    // replies delivered on the queue.
    client.fetchHomeTimeline({.page = page}, queue, replyOnly(std::move(success)), std::move(failure));
}

// --- mentions

std::shared_ptr<MentionsUpdater> MentionsUpdater::make(const TimelineAccount& account, int intervalMinutes) {
    std::shared_ptr<MentionsUpdater> updater(
        new MentionsUpdater(QStringLiteral("MentionsUpdater"), account, intervalMinutes));
    updater->startTimer();
    return updater;
}

std::shared_ptr<MentionsUpdater> MentionsUpdater::updater(const model::Account& account) {
    platform::assertMainThread("MentionsUpdater::updater");
    // A separate table from the home timelines, so an account's mentions updater has its own timer
    // and its own serial executor, and neither kind waits for the other's runs.
    auto& slot = registries().mentions[account.id()];
    if (!slot)
        slot = make(TimelineAccount::of(account));
    return slot;
}

model::Timeline MentionsUpdater::timeline(store::Realm& realm) const {
    return model::MentionTimeline::find(realm, accountId());
}

void MentionsUpdater::fetch(api::TwitterClient& client, const api::TwitterPage& page,
                            const platform::DispatchQueue& queue, FetchSuccess success, FetchFailure failure) {
    client.fetchMentionsTimeline({.page = page}, queue, replyOnly(std::move(success)), std::move(failure));
}

// --- lists

TwitterListUpdater::TwitterListUpdater(const QString& listId, const QString& listName, const TimelineAccount& account,
                                       int intervalMinutes)
    : TimelineUpdater(QStringLiteral("TwitterListUpdater_") + listName, account, intervalMinutes), listId_(listId) {}

// The list name only becomes part of the updater's name. Requests and the store lookup go by the
// list id, so they do not depend on what the list is called.
std::shared_ptr<TwitterListUpdater> TwitterListUpdater::make(const QString& listId, const QString& listName,
                                                             const TimelineAccount& account, int intervalMinutes) {
    std::shared_ptr<TwitterListUpdater> updater(new TwitterListUpdater(listId, listName, account, intervalMinutes));
    updater->startTimer();
    return updater;
}

std::shared_ptr<TwitterListUpdater> TwitterListUpdater::updater(const model::TwitterList& list,
                                                                const model::Account& account) {
    platform::assertMainThread("TwitterListUpdater::updater");
    auto& slot = registries().lists[{account.id(), list.id()}];
    if (!slot)
        slot = make(list.id(), list.name(), TimelineAccount::of(account));
    return slot;
}

model::Timeline TwitterListUpdater::timeline(store::Realm& realm) const {
    return model::TwitterListTimeline::find(realm, accountId(), listId_);
}

void TwitterListUpdater::fetch(api::TwitterClient& client, const api::TwitterPage& page,
                               const platform::DispatchQueue& queue, FetchSuccess success, FetchFailure failure) {
    client.fetchListStatuses(listId_, {.page = page}, queue, replyOnly(std::move(success)), std::move(failure));
}

// --- registries

void removeUpdaters(const QString& accountId) {
    platform::assertMainThread("removeUpdaters");
    Registries& tables = registries();
    tables.home.erase(accountId);
    tables.mentions.erase(accountId);
    // The account id is only half of this key, so the entries are scanned instead of erased by
    // key. Removing A drops {A, 7} and {A, 9} and leaves {B, 7}.
    std::erase_if(tables.lists, [&](const auto& entry) { return entry.first.first == accountId; });
    MessagesUpdater::removeUpdater(accountId);
}

std::vector<std::shared_ptr<TimelineUpdater>> registeredTimelineUpdaters(const QString& accountId) {
    platform::assertMainThread("registeredTimelineUpdaters");
    Registries& tables = registries();
    std::vector<std::shared_ptr<TimelineUpdater>> out;
    // Looks up with find, since operator[] would leave a null entry for an account without an
    // updater. The result owns its updaters, so it stays valid if the tables change afterwards.
    if (const auto it = tables.home.find(accountId); it != tables.home.end())
        out.push_back(it->second);
    if (const auto it = tables.mentions.find(accountId); it != tables.mentions.end())
        out.push_back(it->second);
    for (const auto& [key, updater] : tables.lists)
        if (key.first == accountId)
            out.push_back(updater);
    return out;
}

void refreshSignedInAgain(const QString& accountId) {
    platform::assertMainThread("refreshSignedInAgain");
    // Walks the returned copy, not the tables. Only updaters already registered are refreshed;
    // none is built here.
    for (const std::shared_ptr<TimelineUpdater>& updater : registeredTimelineUpdaters(accountId))
        updater->refresh(true, true, {});
    if (const std::shared_ptr<MessagesUpdater> messages = MessagesUpdater::registered(accountId))
        messages->updateNow();
}

} // namespace nuvra::timelines
