#pragma once

#include "api/AccountCredentials.h"

#include <QString>

#include <functional>
#include <memory>

namespace nuvra::api {
class TwitterClient;
}

namespace nuvra::model {
class Account;
}

namespace nuvra::timelines {

// What the updaters and controllers keep of an account: plain values, safe on every thread and
// still readable after the stored account has gone. No tokens: the client is asked for when a
// request is about to be sent, so renewed tokens reach every later request, and building a
// column reads no keychain item.
struct TimelineAccount {
    QString id;
    QString screenName;
    // Gives the account's client as it is now, or null when the account is no longer stored or its
    // tokens cannot be read. Any thread.
    std::function<std::shared_ptr<api::TwitterClient>()> clientSource;

    std::shared_ptr<api::TwitterClient> currentClient() const { return clientSource ? clientSource() : nullptr; }
    // currentClient(), or when there is none a client whose requests all fail without being sent.
    std::shared_ptr<api::TwitterClient> clientOrUnavailable() const;

    // The stored account with that id: its client comes from the store and the keychain at each call.
    static TimelineAccount stored(const QString& id, const QString& screenName);
    static TimelineAccount of(const model::Account& account);
    // An account whose tokens are given once (an account that is not stored).
    static TimelineAccount withCredentials(const QString& screenName, const api::AccountCredentials& credentials);
};

} // namespace nuvra::timelines
