#pragma once

#include "model/Account.h"
#include "model/User.h"
#include "store/Realm.h"

#include <functional>

namespace nuvra::model {

// Blocking and unblocking a user for one account: the request, the banner, the stored BlockedUser
// pair, and the purge of the account's stored tweets by (or quoting) a newly blocked user.
class Blocking {
public:
    using Completion = std::function<void()>;

    // True when a BlockedUser row holds the pair.
    static bool isBlocked(const QString& userId, const QString& accountId, store::Realm& realm);

    // Sends the block request through the account's client; success runs didBlock, failure
    // blockFailed (the completion then does not run). Returns at once.
    static void block(const User& user, const Account& account, Completion completion = {});
    static void block(const QString& userId, const QString& screenName, const Account& account,
                      Completion completion = {});
    // Sends the unblock request; success runs didUnblock, failure unblockFailed.
    static void unblock(const User& user, const Account& account, Completion completion = {});

    // Banner "@<screenName> blocked", a new BlockedUser row, the purge (started, not awaited),
    // then the completion.
    static void didBlock(const QString& screenName, const QString& userId, const QString& accountId,
                         const Completion& completion);
    // Red banner "Cannot block @<screenName>".
    static void blockFailed(const QString& screenName);
    // Banner "@<screenName> unblocked", every BlockedUser row of the pair deleted, then the
    // completion. Purged tweets are not restored.
    static void didUnblock(const QString& screenName, const QString& userId, const QString& accountId,
                           const Completion& completion);
    static void unblockFailed(const QString& screenName);

    // Deletes, on a user-initiated global queue, every stored status of the account that the user
    // wrote or that quotes the user, with everything those statuses own (their retweeted and
    // quoted statuses included). `done` (optional) runs on that queue after the write.
    static void purgeStatuses(const QString& userId, const QString& accountId, std::function<void()> done = {});
};

} // namespace nuvra::model
