/*
 * Hands out one shared client per account id and builds a new one when that account's tokens
 * change. The lookup and the insert that may follow run under one mutex, so two threads asking for
 * the same account at once get the same object. The map's strong reference lasts until the entry
 * is replaced or removed, and a caller that still holds the old client keeps it alive. Sign-in and
 * unreadable accounts are served outside the map.
 */
#include "api/TwitterClient.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace nuvra::api {

namespace {

struct AccountClient {
    QString accessToken;
    QString accessTokenSecret;
    std::shared_ptr<TwitterClient> client;
};

// Never destroyed: pool threads may still ask for a client while the process exits.
QMutex& registryMutex() {
    static auto* mutex = new QMutex;
    return *mutex;
}

QHash<QString, AccountClient>& accountClients() {
    static auto* clients = new QHash<QString, AccountClient>;
    return *clients;
}

} // namespace

std::shared_ptr<TwitterClient> TwitterClient::client(const AccountCredentials& account) {
    // Empty tokens are tokens that could not be read: they neither sign a request nor replace the
    // account's client.
    if (account.accessToken.isEmpty() || account.accessTokenSecret.isEmpty())
        return unavailableAccountClient();
    QMutexLocker lock(&registryMutex());
    auto& clients = accountClients();
    const auto it = clients.constFind(account.accountId);
    if (it != clients.constEnd() && it->accessToken == account.accessToken &&
        it->accessTokenSecret == account.accessTokenSecret)
        return it->client;
    // Reached for an unknown account and for one with a changed token or secret; the insert below
    // then overwrites the old entry.
    auto client = std::make_shared<TwitterClient>(account.accessToken, account.accessTokenSecret);
    client->accountId_ = account.accountId;
    clients.insert(account.accountId, AccountClient{account.accessToken, account.accessTokenSecret, client});
    return client;
}

void TwitterClient::removeClient(const QString& accountId) {
    QMutexLocker lock(&registryMutex());
    accountClients().remove(accountId);
}

std::shared_ptr<TwitterClient> TwitterClient::sharedSignInClient() {
    static const std::shared_ptr<TwitterClient> kClient = std::make_shared<TwitterClient>();
    return kClient;
}

// Builds a new object on each call, so the refusal cannot spill over to the shared sign-in client.
std::shared_ptr<TwitterClient> TwitterClient::unavailableAccountClient() {
    auto client = std::make_shared<TwitterClient>();
    client->oauthClient()->refuseRequests(QStringLiteral("The account's credentials cannot be read"));
    return client;
}

} // namespace nuvra::api
