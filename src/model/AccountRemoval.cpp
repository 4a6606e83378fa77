/*
 * Erases what is kept for an account id: its rows in one store write, then the draft attachment
 * files, the keychain item and the client table entry. Rows are found by a key equal to the
 * account id or by their accountId property. The steps outside the store cannot be rolled back, so
 * they wait until the write has succeeded; after a failed write the error is returned and they are
 * skipped.
 */
#include "model/AccountRemoval.h"

#include "api/TwitterClient.h"
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/Bookmark.h"
#include "model/DirectMessageEvent.h"
#include "model/StatusUpdateDraft.h"
#include "model/StoreAccess.h"
#include "model/Timelines.h"
#include "platform/LogCategories.h"

namespace nuvra::model {

namespace {

QString schemaNameOf(const char* className) {
    return QString::fromLatin1(className);
}

store::Results rowsOf(store::Realm& realm, const QString& className, const QString& accountId) {
    return realm.objects(className).filter(QStringLiteral("accountId == %@"), {accountId});
}

void removeByKey(store::Realm& realm, const char* className, const QString& accountId) {
    realm.removeCascading(realm.object(schemaNameOf(className), accountId));
}

// The users a direct message links are not owned by it (one profile may serve a whole
// conversation); those no other stored object still links are deleted with the messages.
bool stillLinked(store::Realm& realm, const store::Object& user) {
    // These are the links that keep a user alive. A class that gains a link to users has to be
    // added here, or its users may be deleted together with an account's messages.
    const std::pair<const char*, const char*> holders[] = {
        {"DirectMessageEvent", "user == %@"},
        {"Status", "user == %@"},
        {"TwitterList", "user == %@"},
        {"AccountFollowing", "ANY following == %@"},
    };
    for (const auto& [className, predicate] : holders) {
        if (!realm.schemaFor(schemaNameOf(className)))
            continue;
        const store::Results results =
            realm.objects(schemaNameOf(className)).filter(QString::fromLatin1(predicate), {user});
        // A query that fails counts as a link: keeping an unneeded user is better than deleting
        // one still in use.
        if (!results.error().isEmpty() || !results.isEmpty())
            return true;
    }
    return false;
}

void removeDirectMessages(store::Realm& realm, const QString& accountId) {
    const store::Results messages = rowsOf(realm, QStringLiteral("DirectMessageEvent"), accountId);
    // The users are collected first because a deleted message can no longer be asked for its user.
    // Each is listed once: ten messages with two partners give two entries.
    std::vector<store::Object> users;
    for (const store::Object& message : messages.objects()) {
        const store::Object user = DirectMessageEvent(message).user().object();
        if (!user.isNull() && std::find(users.begin(), users.end(), user) == users.end())
            users.push_back(user);
    }
    realm.removeCascading(messages);
    for (const store::Object& user : users)
        if (user.isValid() && !stillLinked(realm, user))
            realm.removeCascading(user);
    removeByKey(realm, "DirectMessageUpdate", accountId);
}

} // namespace

store::MaybeError removeAccountData(const QString& accountId) {
    store::StoreError openError;
    const store::RealmRef realm = openStore(&openError);
    if (!realm)
        return openError;
    QStringList draftFiles;
    const store::MaybeError failure = realm->safeWrite([&] {
        // Statuses first: the account's timelines, bookmarks and drafts hold copies of its id.
        realm->removeCascading(rowsOf(*realm, QStringLiteral("Status"), accountId));
        removeByKey(*realm, AccountFollowing::kClassName, accountId);
        removeByKey(*realm, AccountLists::kClassName, accountId);
        removeByKey(*realm, AccountSavedSearches::kClassName, accountId);
        removeByKey(*realm, Account::kClassName, accountId);
        removeByKey(*realm, HomeTimeline::kClassName, accountId);
        removeByKey(*realm, MentionTimeline::kClassName, accountId);
        removeByKey(*realm, LikesTimeline::kClassName, accountId);
        realm->removeCascading(rowsOf(*realm, schemaNameOf(TwitterListTimeline::kClassName), accountId));
        realm->remove(rowsOf(*realm, schemaNameOf(BlockedUser::kClassName), accountId));
        // Runs after this account's statuses and following row are gone; otherwise those would
        // count as links in stillLinked() and keep the partners in the store.
        removeDirectMessages(*realm, accountId);
        for (const store::Object& draft : rowsOf(*realm, QStringLiteral("StatusUpdateDraft"), accountId).objects())
            draftFiles += StatusUpdateDraft::remove(StatusUpdateDraft(draft), *realm);
        realm->removeCascading(rowsOf(*realm, schemaNameOf(Bookmark::kClassName), accountId));
        // The mute filters belong to the settings, which declare them when the application runs.
        for (const QString& filter :
             {QStringLiteral("UserFilter"), QStringLiteral("KeywordFilter"), QStringLiteral("ClientFilter")})
            if (realm->schemaFor(filter))
                realm->remove(rowsOf(*realm, filter, accountId));
    });
    if (failure) {
        qCCritical(lcModel).noquote() << "the account's data could not be removed:" << failure->message;
        return failure;
    }
    // Only now are the drafts gone for good: a write that failed keeps them with their files.
    StatusUpdateDraft::deleteAttachmentFiles(draftFiles);
    // The rows are already gone, so a failure here is only logged and the removal still counts as
    // done.
    if (!Account::removeCredentials(accountId))
        qCWarning(lcModel) << "the removed account's keychain item could not be deleted";
    // accountClient() leaves the table entry alone when tokens cannot be read, so the entry has to
    // be dropped explicitly.
    api::TwitterClient::removeClient(accountId);
    return std::nullopt;
}

} // namespace nuvra::model
