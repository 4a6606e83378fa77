#pragma once

#include "store/StoreError.h"

#include <QString>

namespace nuvra::model {

// Removes everything stored for a signed-out account, in one write transaction: every status that
// carries its id (with what it owns, nested statuses included), its followed users, lists and
// saved searches, the account with its columns, its home, mentions, likes and list timelines, its
// blocked users, its direct messages (with their users) and their sync state, its drafts, its
// bookmarks and its keyword, user and client filters. After the commit the drafts' attachment
// files, the account's keychain item and its API client go too. Runs on the calling thread;
// returns the store's failure, if any (the store and the files are then left as they were).
store::MaybeError removeAccountData(const QString& accountId);

} // namespace nuvra::model
