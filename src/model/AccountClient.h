#pragma once

#include "api/TwitterClient.h"

#include <QString>

#include <memory>

namespace nuvra::model {

class Account;

// The account's client with the tokens the account holds now (its keychain item for a stored
// account), from the per-account client table. Null when the tokens cannot be read: a request is
// then not sent at all, rather than signed with empty tokens, and the account's client in the
// table is left as it is. Any thread; a stored account reads its keychain item on the calling thread.
std::shared_ptr<api::TwitterClient> accountClient(const Account& account);

// The same for the account stored under the id, looked up on the calling thread's handle of the
// default store. Null as well when the account is no longer stored.
std::shared_ptr<api::TwitterClient> storedAccountClient(const QString& accountId);

} // namespace nuvra::model
