// Users of profiles, lookups and follower pages.

#include "FuzzTarget.h"
#include "ReplyMapping.h"

#include "model/User.h"

using namespace nuvra::api;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forEachReplyItem(data, size, [](const JSON& item) { (void)nuvra::model::User::fromJson(item); });
    return 0;
}
