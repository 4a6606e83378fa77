#include "model/AccountSync.h"

#include "model/Account.h"
#include "model/AccountClient.h"
#include "model/UserCopies.h"
#include "model/AccountRows.h"
#include "model/AppGroupExport.h"
#include "model/JsonRead.h"
#include "model/StoreAccess.h"
#include "platform/LogCategories.h"
#include "platform/DispatchQueue.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>

namespace nuvra::model {

namespace {

const QString kUserFilter = QStringLiteral("UserFilter");

// The store brought up to date, with the account `accountId` still in it; null when the store
// cannot be opened or the account was removed while a request for it was under way (its rows are
// then not written again).
store::RealmRef openStoreForAccount(const QString& accountId, Account* account = nullptr) {
    store::RealmRef realm = openStore();
    if (!realm)
        return nullptr;
    realm->refresh();
    const Account stored = Account::find(*realm, accountId);
    if (stored.isNull())
        return nullptr;
    if (account)
        *account = stored;
    return realm;
}

// Empties a list an account row owns, deleting what it held.
void clearOwnedList(store::Realm& realm, store::List& list) {
    realm.removeCascading(list.asResults());
    list.removeAll();
}

// A page of users may hold empty objects in place of users; those are passed over.
bool isUserEntry(const api::JSON& item) {
    const std::optional<api::JSON::Object> members = item.asObject();
    return members && !members->isEmpty();
}

using PageRequest =
    std::function<void(const std::optional<QString>& cursor, api::TwitterClient::CursorPageSuccess success,
                       api::TwitterClient::Failure failure)>;
using PageWrite = std::function<bool(const api::JSON& items, const std::optional<QString>& cursor)>;

// Asks for the page at `cursor` and writes it when it arrives; a written page whose next cursor
// asks for more asks for that page the same way, up to the last. A next cursor already asked for
// ends the pages: a service that repeats one would otherwise be asked, and written, for ever.
void followCursorPages(const PageRequest& request, const PageWrite& write, const api::TwitterClient::Failure& failure,
                       const std::optional<QString>& cursor,
                       std::shared_ptr<QSet<QString>> asked = std::make_shared<QSet<QString>>()) {
    if (cursor)
        asked->insert(*cursor);
    request(
        cursor,
        [request, write, failure, cursor, asked](const api::JSON& items, const std::optional<QString>&,
                                                 const std::optional<QString>& next) {
            if (write(items, cursor) && AccountSync::continuesPaging(next) && !asked->contains(*next))
                followCursorPages(request, write, failure, next, asked);
        },
        failure);
}

// The sync times sent to a worker to be stored and not yet read back (main thread only): each stands
// for the stored one until its write is done, so a second call meanwhile sends nothing either.
QHash<QString, QDateTime>& stampsBeingStored() {
    static QHash<QString, QDateTime> stamps;
    return stamps;
}

// Stores the account's sync time on a worker: the commit waits for the disk, and at launch the sync
// starts while the window's first rows are still to come.
void storeSyncTime(const QString& accountId, const QDateTime& time) {
    stampsBeingStored().insert(accountId, time);
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([accountId, time] {
        if (const store::RealmRef realm = openStoreForAccount(accountId)) {
            Account stored = Account::find(*realm, accountId);
            writeOrLog(*realm, "the account's sync time", [&] { stored.setLastSyncedAt(time); });
        }
        platform::runOnMain([accountId, time] {
            QHash<QString, QDateTime>& stamps = stampsBeingStored();
            if (const auto it = stamps.constFind(accountId); it != stamps.constEnd() && *it == time)
                stamps.erase(it);
        });
    });
}

} // namespace

bool AccountSync::continuesPaging(const std::optional<QString>& nextCursor) {
    if (!nextCursor)
        return false;
    const std::optional<qint64> value = parseDecimalInt64(*nextCursor);
    return value && *value >= 1;
}

void AccountSync::printSyncError(const api::RequestError& error) {
    qCWarning(lcModel).noquote() << "account sync:" << error.description();
}

void AccountSync::sync(const QString& accountId) {
    platform::assertMainThread("AccountSync::sync");
    const store::RealmRef realm = openStore();
    if (!realm)
        return;
    const Account account = Account::find(*realm, accountId);
    if (account.isNull())
        return;
    const QDateTime now = platform::Scheduler::shared().now();
    std::optional<QDateTime> last = account.lastSyncedAt();
    if (const auto pending = stampsBeingStored().constFind(accountId); pending != stampsBeingStored().constEnd())
        last = *pending;
    if (last) {
        const bool recent = std::llabs(last->secsTo(now)) <= kMinimumIntervalSeconds;
        const bool rowsExist =
            !realm->object(QString::fromLatin1(AccountFollowing::kClassName), accountId).isNull() &&
            !realm->object(QString::fromLatin1(AccountLists::kClassName), accountId).isNull() &&
            !realm->object(QString::fromLatin1(AccountSavedSearches::kClassName), accountId).isNull();
        if (recent && rowsExist)
            return;
    }

    const Client client = accountClient(account);
    if (!client) {
        // Unsigned requests would only fail; without a stamp the next call tries again.
        qCWarning(lcModel) << "account sync skipped: the account's credentials cannot be read";
        return;
    }
    client->fetchVerifiedAccount(
        {.includeEntities = true, .skipStatus = true},
        [accountId](const api::JSON& json, const api::HTTPResponse&) { storeProfile(json, accountId); },
        printSyncError);
    client->fetchLists(
        false, std::nullopt,
        [accountId](const api::JSON& json, const api::HTTPResponse&) { storeLists(json, accountId); }, printSyncError);
    client->fetchSavedSearches(
        std::nullopt,
        [accountId](const api::JSON& json, const api::HTTPResponse&) { storeSavedSearches(json, accountId); },
        printSyncError);
    fetchFollowingPages(client, accountId);
    fetchBlockedPages(client, accountId);
    fetchMutedPages(client, accountId);

    storeSyncTime(accountId, now);
}

void AccountSync::storeProfile(const api::JSON& json, const QString& accountId) {
    const std::optional<Account> profile = Account::fromJson(json, QString(), QString());
    if (!profile)
        return;
    Account stored;
    const store::RealmRef realm = openStoreForAccount(accountId, &stored);
    if (!realm)
        return;
    const std::optional<User> user = User::fromJson(json);
    writeOrLog(*realm, "the account's profile", [&] {
        stored.copyProfile(*profile);
        // The account's rows show it as it is now, the edits of another client included.
        if (user)
            refreshStoredCopies(*realm, *user);
    });
}

void AccountSync::storeLists(const api::JSON& json, const QString& accountId) {
    const std::optional<api::JSON::Array> array = json.asArray();
    if (!array)
        return;
    const store::RealmRef realm = openStoreForAccount(accountId);
    if (!realm)
        return;
    AccountLists row = AccountLists::getOrCreate(*realm, accountId);
    if (row.isNull())
        return;
    std::vector<TwitterList> lists;
    for (const api::JSON& element : *array)
        if (std::optional<TwitterList> list = TwitterList::fromJson(element))
            lists.push_back(*list);
    writeOrLog(*realm, "the account's lists", [&] {
        store::List stored = row.lists().list();
        clearOwnedList(*realm, stored);
        for (const TwitterList& list : lists) {
            TwitterList::updateStoredCopies(list, accountId);
            stored.append(list.object());
        }
    });
    AppGroupExport::exportListsToAppGroup();
}

void AccountSync::storeSavedSearches(const api::JSON& json, const QString& accountId) {
    const std::optional<api::JSON::Array> array = json.asArray();
    if (!array)
        return;
    const store::RealmRef realm = openStoreForAccount(accountId);
    if (!realm)
        return;
    AccountSavedSearches row = AccountSavedSearches::getOrCreate(*realm, accountId);
    if (row.isNull())
        return;
    writeOrLog(*realm, "the account's saved searches", [&] {
        store::List stored = row.searches().list();
        clearOwnedList(*realm, stored);
        for (const api::JSON& element : *array)
            if (std::optional<TwitterSavedSearch> search = TwitterSavedSearch::fromJson(element))
                stored.append(search->object());
    });
}

void AccountSync::fetchFollowingPages(const Client& client, const QString& accountId) {
    followCursorPages(
        [client, accountId](const std::optional<QString>& cursor, api::TwitterClient::CursorPageSuccess success,
                            api::TwitterClient::Failure failure) {
            client->fetchFollowing(
                accountId,
                {.cursor = cursor, .count = kFollowingPageSize, .skipStatus = true, .includeUserEntities = true},
                std::nullopt, std::move(success), std::move(failure));
        },
        [accountId](const api::JSON& items, const std::optional<QString>& cursor) {
            return storeFollowingPage(items, accountId, cursor);
        },
        printSyncError, std::nullopt);
}

bool AccountSync::storeFollowingPage(const api::JSON& items, const QString& accountId,
                                     const std::optional<QString>& cursor) {
    const std::optional<api::JSON::Array> array = items.asArray();
    if (!array)
        return false;
    std::vector<store::Object> users;
    for (const api::JSON& item : *array)
        if (std::optional<User> user = User::fromJson(item))
            users.push_back(user->object());
    const store::RealmRef realm = openStoreForAccount(accountId);
    if (!realm)
        return false;
    AccountFollowing row = AccountFollowing::getOrCreate(*realm, accountId);
    if (row.isNull())
        return false;
    return writeOrLog(*realm, "the followed users", [&] {
        store::List following = row.following().list();
        if (!cursor)
            clearOwnedList(*realm, following);
        following.append(users);
    });
}

void AccountSync::fetchBlockedPages(const Client& client, const QString& accountId) {
    followCursorPages(
        [client](const std::optional<QString>& cursor, api::TwitterClient::CursorPageSuccess success,
                 api::TwitterClient::Failure failure) {
            client->fetchBlockedUsers(cursor, std::move(success), std::move(failure));
        },
        [accountId](const api::JSON& items, const std::optional<QString>& cursor) {
            return storeBlockedPage(items, accountId, cursor);
        },
        printSyncError, std::nullopt);
}

bool AccountSync::storeBlockedPage(const api::JSON& items, const QString& accountId,
                                   const std::optional<QString>& cursor) {
    const std::optional<api::JSON::Array> array = items.asArray();
    if (!array)
        return false;
    QStringList ids;
    for (const api::JSON& item : *array) {
        if (!isUserEntry(item))
            continue;
        if (std::optional<QString> id = item["id_str"].asString())
            ids << *id;
    }
    const store::RealmRef realm = openStoreForAccount(accountId);
    if (!realm)
        return false;
    return writeOrLog(*realm, "the blocked users", [&] {
        if (!cursor)
            realm->remove(realm->objects(QString::fromLatin1(BlockedUser::kClassName))
                              .filter(QStringLiteral("accountId == %@"), {accountId}));
        for (const QString& id : std::as_const(ids))
            realm->add(BlockedUser::make(accountId, id).object());
    });
}

void AccountSync::fetchMutedPages(const Client& client, const QString& accountId) {
    followCursorPages(
        [client](const std::optional<QString>& cursor, api::TwitterClient::CursorPageSuccess success,
                 api::TwitterClient::Failure failure) {
            client->fetchMutedUsers(cursor, std::move(success), std::move(failure));
        },
        [accountId](const api::JSON& items, const std::optional<QString>&) { return storeMutedPage(items, accountId); },
        [](const api::RequestError&) {}, std::nullopt);
}

bool AccountSync::storeMutedPage(const api::JSON& items, const QString& accountId) {
    const std::optional<api::JSON::Array> array = items.asArray();
    if (!array)
        return false;
    QList<std::pair<QString, QString>> muted; // user id, screen name
    for (const api::JSON& item : *array) {
        if (!isUserEntry(item))
            continue;
        const std::optional<QString> id = item["id_str"].asString();
        const std::optional<QString> screenName = item["screen_name"].asString();
        if (id && screenName)
            muted.append({*id, *screenName});
    }
    const store::RealmRef realm = openStoreForAccount(accountId);
    if (!realm)
        return false;
    if (!realm->schemaFor(kUserFilter)) {
        qCWarning(lcModel) << "muted users are not stored: the store has no user filters";
        return false;
    }
    return writeOrLog(*realm, "the muted users", [&] {
        for (const auto& [userId, screenName] : std::as_const(muted)) {
            const store::Results existing =
                realm->objects(kUserFilter)
                    .filter(QStringLiteral("accountId = %@ AND userId = %@"), {accountId, userId});
            if (!existing.isEmpty())
                continue;
            realm->create(kUserFilter, {{QStringLiteral("accountId"), accountId},
                                        {QStringLiteral("userId"), userId},
                                        {QStringLiteral("userScreenName"), screenName}});
        }
    });
}

} // namespace nuvra::model
