// Direct message events of the message list and of a sent message.

#include "FuzzTarget.h"
#include "ReplyMapping.h"

#include "model/DirectMessageEvent.h"

using namespace nuvra::api;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forEachReplyItem(data, size, [](const JSON& item) {
        (void)nuvra::model::DirectMessageEvent::fromJson(item, QStringLiteral("1001"));
        (void)nuvra::model::DirectMessageEvent::fromJson(item["event"], QStringLiteral("1001"));
    });
    return 0;
}
