#pragma once

#include "model/Account.h"
#include "store/Realm.h"

#include <QString>
#include <functional>

// A signed-in account in a store as a sign-in leaves it (the four default columns; home, mentions
// and likes timelines), with a home timeline of `statusCount` statuses of the fixture timeline,
// newest first, each with an id of its own, stamped as just refreshed so nothing fetches on its
// own. The account row keeps its tokens, as a row of an earlier version does: code that reads them
// finds them without a keychain, and the application moves them into its keychain when it opens
// the store. `pictureUrl(n)` gives the address of the n-th avatar or media picture (empty: keep the
// fixture's own addresses).
nuvra::model::Account storeSignedInAccount(nuvra::store::Realm& realm, const QString& accountId, int statusCount,
                                           const std::function<QString(int)>& pictureUrl = {});
