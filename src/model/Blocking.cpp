/*
 * A block or unblock goes from the request through the account's client to a did... or ...Failed
 * handler, which posts the banner and, on success, updates the stored pair. The handlers work from
 * ids and names copied before the request, so the User and Account passed in need not outlive the
 * call. A successful block also starts a purge on another queue, and nothing here waits for it.
 * The completion runs on success only.
 */
#include "model/Blocking.h"

#include "api/TwitterClient.h"
#include "model/AccountClient.h"
#include "model/AccountRows.h"
#include "model/Announcements.h"
#include "model/StoreAccess.h"
#include "platform/DispatchQueue.h"

namespace nuvra::model {

namespace {

// Shared by the lookup and the removal, so both agree on what counts as the pair.
store::Results blockedRows(store::Realm& realm, const QString& accountId, const QString& userId) {
    return realm.objects(QString::fromLatin1(BlockedUser::kClassName))
        .filter(QStringLiteral("accountId = %@ AND userId = %@"), {accountId, userId});
}

} // namespace

bool Blocking::isBlocked(const QString& userId, const QString& accountId, store::Realm& realm) {
    return !blockedRows(realm, accountId, userId).isEmpty();
}

void Blocking::block(const User& user, const Account& account, Completion completion) {
    block(user.id(), user.screenName(), account, std::move(completion));
}

void Blocking::block(const QString& userId, const QString& screenName, const Account& account, Completion completion) {
    const QString accountId = account.id();
    const std::shared_ptr<api::TwitterClient> client = accountClient(account);
    // Without a client no request is sent: the failure banner is posted before the call returns,
    // and the completion is dropped.
    if (!client) {
        blockFailed(screenName);
        return;
    }
    // The success callback captures the strings and the completion by value, since it can run
    // after this function's references are gone.
    client->blockUser(
        userId,
        [screenName, userId, accountId, completion](const api::JSON&, const api::HTTPResponse&) {
            didBlock(screenName, userId, accountId, completion);
        },
        [screenName](const api::RequestError&) { blockFailed(screenName); });
}

void Blocking::unblock(const User& user, const Account& account, Completion completion) {
    const QString accountId = account.id();
    const QString userId = user.id();
    const QString screenName = user.screenName();
    const std::shared_ptr<api::TwitterClient> client = accountClient(account);
    if (!client) {
        unblockFailed(screenName);
        return;
    }
    client->unblockUser(
        userId,
        [screenName, userId, accountId, completion](const api::JSON&, const api::HTTPResponse&) {
            didUnblock(screenName, userId, accountId, completion);
        },
        [screenName](const api::RequestError&) { unblockFailed(screenName); });
}

void Blocking::didBlock(const QString& screenName, const QString& userId, const QString& accountId,
                        const Completion& completion) {
    Announcements::postSuccess(QStringLiteral("@%1 blocked").arg(screenName));
    // A store that does not open, or a write that is only logged, does not stop the steps below:
    // the purge is still started and the completion still runs.
    if (const store::RealmRef realm = openStore())
        writeOrLog(*realm, "the blocked user", [&] { realm->add(BlockedUser::make(accountId, userId).object()); });
    // No done callback is passed, so the completion below can run while the user's statuses are
    // still stored.
    purgeStatuses(userId, accountId);
    if (completion)
        completion();
}

void Blocking::blockFailed(const QString& screenName) {
    Announcements::postError(QStringLiteral("Cannot block @%1").arg(screenName));
}

void Blocking::didUnblock(const QString& screenName, const QString& userId, const QString& accountId,
                          const Completion& completion) {
    Announcements::postSuccess(QStringLiteral("@%1 unblocked").arg(screenName));
    // Removes all matching rows rather than one, because didBlock adds a row without looking for
    // an existing pair.
    if (const store::RealmRef realm = openStore())
        writeOrLog(*realm, "the unblocked user", [&] { realm->remove(blockedRows(*realm, accountId, userId)); });
    if (completion)
        completion();
}

void Blocking::unblockFailed(const QString& screenName) {
    Announcements::postError(QStringLiteral("Cannot unblock @%1").arg(screenName));
}

void Blocking::purgeStatuses(const QString& userId, const QString& accountId, std::function<void()> done) {
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([userId, accountId, done] {
        // The store is opened inside the block, on the queue's own thread, rather than handed over
        // from the caller.
        if (const store::RealmRef realm = openStore()) {
            writeOrLog(*realm, "the purge of a blocked user's statuses", [&] {
                // For account "1" and user "9" this takes a status written by "9" and one by "5"
                // that quotes "9", but leaves the same statuses stored for account "2".
                const store::Results statuses =
                    realm->objects(QStringLiteral("Status"))
                        .filter(QStringLiteral("accountId == %@ AND (user.id == %@ OR quotedStatus.user.id == %@)"),
                                {accountId, userId, userId});
                realm->removeCascading(statuses);
            });
        }
        // Runs even when the store did not open, so a caller waiting on it is not left hanging; it
        // does not mean that anything was deleted.
        if (done)
            done();
    });
}

} // namespace nuvra::model
