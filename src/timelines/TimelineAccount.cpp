#include "timelines/TimelineAccount.h"

#include "model/Account.h"

namespace nuvra::timelines {

TimelineAccount TimelineAccount::of(const model::Account& account) {
    return TimelineAccount{account.id(), account.screenName(), account.credentials()};
}

} // namespace nuvra::timelines
