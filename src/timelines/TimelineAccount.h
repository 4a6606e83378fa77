#pragma once

#include "api/AccountCredentials.h"

#include <QString>

namespace nuvra::model {
class Account;
}

namespace nuvra::timelines {

// What the updaters and controllers keep of an account: plain values, safe on every thread and
// still readable after the stored account has gone.
struct TimelineAccount {
    QString id;
    QString screenName;
    AccountCredentials credentials;

    static TimelineAccount of(const model::Account& account);
};

} // namespace nuvra::timelines
