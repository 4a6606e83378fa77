#include "timelines/TimelineAccount.h"

#include "api/TwitterClient.h"
#include "model/Account.h"
#include "model/AccountClient.h"

namespace nuvra::timelines {

std::shared_ptr<TwitterClient> TimelineAccount::clientOrUnavailable() const {
    if (std::shared_ptr<TwitterClient> client = currentClient())
        return client;
    return TwitterClient::unavailableAccountClient();
}

TimelineAccount TimelineAccount::stored(const QString& id, const QString& screenName) {
    return TimelineAccount{id, screenName, [id] { return model::storedAccountClient(id); }};
}

TimelineAccount TimelineAccount::of(const model::Account& account) {
    if (!account.isManaged()) {
        if (const std::optional<AccountCredentials> credentials = account.credentials())
            return withCredentials(account.screenName(), *credentials);
    }
    return stored(account.id(), account.screenName());
}

TimelineAccount TimelineAccount::withCredentials(const QString& screenName, const AccountCredentials& credentials) {
    return TimelineAccount{credentials.accountId, screenName,
                           [credentials] { return TwitterClient::client(credentials); }};
}

} // namespace nuvra::timelines
