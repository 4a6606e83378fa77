#pragma once

#include "store/StoreError.h"

#include <QLatin1StringView>
#include <QString>
#include <functional>

namespace nuvra::model {
class Account;
}

namespace nuvra::settings {

// Muting a user, a hashtag, a keyword or a client: each stores a filter for the muting account and
// at once deletes that account's stored statuses the filter matches. Copies held by bookmarks and
// drafts are kept: they are the user's own saved things, not timeline rows.
namespace MuteActions {

// After a user, hashtag or keyword filter was stored and the purge done, model::Announcements'
// "MuteFilterCreated" is posted on the queue that did the work. User info: "user" = screen name,
// "hashtag" = the tag as passed (without "#"), or "keyword" = the keyword. Muting a client posts
// nothing.

// Called from the main thread; each returns at once and does its store work on the global queue of
// user-initiated priority, with its own handle on the default store. A store failure stops the
// action there (logged; nothing is posted).
// `sendServiceMute` asks the service to mute the user too (fire and forget; may be empty).
void muteUser(const QString& accountId, const QString& userId, const QString& screenName,
              const std::function<void()>& sendServiceMute = {});
// What a user's Mute asks for: the service first, with the account's client; once it agreed, the
// store work of the mute above. A refusal, or an account whose tokens cannot be read, is shown in
// the error banner and leaves the store as it was, so the user stays unmuted here as on the service.
void muteUser(const nuvra::model::Account& account, const QString& userId, const QString& screenName);
void muteHashtag(const QString& accountId, const QString& hashtag);
void muteKeyword(const QString& accountId, const QString& keyword);
void muteClient(const QString& accountId, const QString& client);

// The store work of each action, on the calling thread's handle of the default store, in two
// writes: the new filter, then the purge. No notification.
nuvra::store::MaybeError storeUserMute(const QString& accountId, const QString& userId, const QString& screenName);
// `keyword` as stored: "#" + tag for a hashtag.
nuvra::store::MaybeError storeKeywordMute(const QString& accountId, const QString& keyword);
nuvra::store::MaybeError storeClientMute(const QString& accountId, const QString& client);

// A status the service deleted leaves every account's store the way a muted one does: with the
// outermost status holding it (a retweet of it goes too), while the copies of bookmarks and drafts
// stay. One write on the calling thread's handle.
nuvra::store::MaybeError removeDeletedStatus(const QString& statusId);

} // namespace MuteActions

} // namespace nuvra::settings

// namespace MuteActions
