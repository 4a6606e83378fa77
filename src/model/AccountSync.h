#pragma once

#include "api/JSON.h"
#include "api/RequestError.h"
#include "api/TwitterClient.h"

#include <QString>
#include <memory>
#include <optional>

namespace nuvra::model {

// Brings the data around one account up to date with the service, at most once an hour unless a
// per-account row is missing: its profile, lists, saved searches, and the users it follows, blocks
// and mutes (the last three by cursor pages, followed to the last page). The six requests go out
// at once; each reply is written into the store when it arrives, on the main thread, and the sync's
// time on a worker.
class AccountSync {
public:
    static constexpr int kMinimumIntervalSeconds = 3600;
    static constexpr int kFollowingPageSize = 200;

    // Called on the main thread with the id of a stored account; returns at once. An unknown
    // account, or one synced within the hour whose per-account rows all exist, sends nothing.
    static void sync(const QString& accountId);

    // The reply handlers (each opens the store on the main thread and writes in one transaction);
    // a reply for an account removed meanwhile writes nothing.
    static void storeProfile(const api::JSON& json, const QString& accountId);
    static void storeLists(const api::JSON& json, const QString& accountId);
    static void storeSavedSearches(const api::JSON& json, const QString& accountId);

    // The users the account follows, blocks and mutes, by cursor pages from the first: each page is
    // written as it arrives, and a written page whose next cursor asks for more fetches that one.
    using Client = std::shared_ptr<api::TwitterClient>;
    static void fetchFollowingPages(const Client& client, const QString& accountId);
    static void fetchBlockedPages(const Client& client, const QString& accountId);
    static void fetchMutedPages(const Client& client, const QString& accountId);
    // One page each; true when it was written (false, which ends the pages, when the account was
    // removed meanwhile). `cursor` is the one the page was asked with: the
    // first page (none) replaces what was stored, later ones add to it. Muted users are only added.
    static bool storeFollowingPage(const api::JSON& items, const QString& accountId,
                                   const std::optional<QString>& cursor);
    static bool storeBlockedPage(const api::JSON& items, const QString& accountId,
                                 const std::optional<QString>& cursor);
    static bool storeMutedPage(const api::JSON& items, const QString& accountId);

    // A failed request of the sync: one line in the log, nothing else.
    static void printSyncError(const api::RequestError& error);

    // True when a next cursor asks for another page: a decimal integer of at least 1.
    static bool continuesPaging(const std::optional<QString>& nextCursor);
};

} // namespace nuvra::model
