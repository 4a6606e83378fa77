// Lists and saved searches of an account.

#include "FuzzTarget.h"
#include "ReplyMapping.h"

#include "model/TwitterList.h"

using namespace nuvra::api;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every item goes through both mappings whatever its shape, so saved searches also reach the
    // list mapping and the reverse.
    forEachReplyItem(data, size, [](const JSON& item) {
        (void)nuvra::model::TwitterList::fromJson(item);
        (void)nuvra::model::TwitterSavedSearch::fromJson(item);
    });
    return 0;
}
