/*
 * Supplies API clients for an account through a closure that is run at each request for a client,
 * so what is kept is the way to get one, not the client.
 */
#include "timelines/TimelineAccount.h"

#include "api/TwitterClient.h"
#include "model/Account.h"
#include "model/AccountClient.h"

namespace nuvra::timelines {

std::shared_ptr<api::TwitterClient> TimelineAccount::clientOrUnavailable() const {
    if (std::shared_ptr<api::TwitterClient> client = currentClient())
        return client;
    return api::TwitterClient::unavailableAccountClient();
}

TimelineAccount TimelineAccount::stored(const QString& id, const QString& screenName) {
    // The closure holds only the id, so it stays usable after the stored account is deleted.
    return TimelineAccount{id, screenName, [id] { return model::storedAccountClient(id); }};
}

TimelineAccount TimelineAccount::of(const model::Account& account) {
    // An account outside the store cannot be looked up by id later, so its credentials are copied
    // now; without them the lookup by id is used.
    if (!account.isManaged()) {
        if (const std::optional<api::AccountCredentials> credentials = account.credentials())
            return withCredentials(account.screenName(), *credentials);
    }
    return stored(account.id(), account.screenName());
}

TimelineAccount TimelineAccount::withCredentials(const QString& screenName,
                                                 const api::AccountCredentials& credentials) {
    return TimelineAccount{credentials.accountId, screenName,
                           [credentials] { return api::TwitterClient::client(credentials); }};
}

} // namespace nuvra::timelines
