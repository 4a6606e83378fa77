#include "shell/ResolveAccount.h"

#include "model/StoreAccess.h"
#include "platform/UserDefaults.h"

namespace nuvra::shell {

namespace {
const QString kCurrentAccount = QStringLiteral("currentAccount");
}

std::optional<QString> currentAccountId() {
    return platform::UserDefaults::standard().stringValue(kCurrentAccount);
}

void setCurrentAccountId(const QString& accountId) {
    platform::UserDefaults::standard().setValue(kCurrentAccount, accountId);
}

model::Account resolveAccount(const std::optional<QString>& accountId) {
    const store::RealmRef realm = model::openStore();
    if (!realm)
        return {};
    if (accountId && !accountId->isEmpty()) {
        const model::Account account = model::Account::find(*realm, *accountId);
        if (!account.isNull())
            return account;
    }
    if (const auto current = currentAccountId(); current && !current->isEmpty())
        return model::Account::find(*realm, *current);
    return {};
}

} // namespace nuvra::shell
