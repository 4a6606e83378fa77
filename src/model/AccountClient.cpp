/*
 * Turns an account, given as an object or by its stored id, into the client that sends its
 * requests, provided both of its tokens are present.
 */
#include "model/AccountClient.h"

#include "model/Account.h"
#include "model/StoreAccess.h"
#include "platform/LogCategories.h"

namespace nuvra::model {

std::shared_ptr<api::TwitterClient> accountClient(const Account& account) {
    const std::optional<api::AccountCredentials> credentials = account.credentials();
    // The emptiness test also catches a keychain item whose content could not be parsed.
    if (!credentials || credentials->accessToken.isEmpty() || credentials->accessTokenSecret.isEmpty()) {
        qCWarning(lcModel) << "no request sent for an account whose credentials cannot be read";
        return nullptr;
    }
    return api::TwitterClient::client(*credentials);
}

std::shared_ptr<api::TwitterClient> storedAccountClient(const QString& accountId) {
    const store::RealmRef realm = openStore();
    if (!realm)
        return nullptr;
    // Brings the thread's handle up to date, so that an account added or removed on another thread
    // is seen as such.
    realm->refresh();
    const Account account = Account::find(*realm, accountId);
    if (account.isNull())
        return nullptr;
    return accountClient(account);
}

} // namespace nuvra::model
