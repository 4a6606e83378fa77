/*
 * Finds the account a window works for by trying the requested id first and the current-account
 * setting second.
 */
#include "shell/ResolveAccount.h"

#include "model/StoreAccess.h"
#include "platform/Settings.h"

namespace nuvra::shell {

model::Account resolveAccount(const std::optional<QString>& accountId) {
    const store::RealmRef realm = model::openStore();
    if (!realm)
        return {};
    if (accountId && !accountId->isEmpty()) {
        const model::Account account = model::Account::find(*realm, *accountId);
        // An id that finds nothing is no error: it falls through to the setting, just like an
        // absent or empty id.
        if (!account.isNull())
            return account;
    }
    if (const auto current = platform::settings::currentAccount(); current && !current->isEmpty())
        return model::Account::find(*realm, *current);
    return {};
}

} // namespace nuvra::shell
