#pragma once

#include <QString>

namespace nuvra::api {

// What the per-account client table needs to know of an account: its id and stored tokens. The
// account model fills it; a change of the tokens rebuilds the account's client.
struct AccountCredentials {
    QString accountId;
    QString accessToken;
    QString accessTokenSecret;
};

} // namespace nuvra::api
