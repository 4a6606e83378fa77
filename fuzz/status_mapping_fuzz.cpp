// Statuses of timelines, searches and single replies.

#include "FuzzTarget.h"
#include "ReplyMapping.h"

#include "model/Status.h"

using namespace nuvra::api;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forEachReplyItem(data, size, [](const JSON& item) {
        // The text is built only for an item that maps to a status; for the others the rejection
        // is filled in or not, unread.
        QString rejection;
        if (const auto status = nuvra::model::Status::fromJson(item, QStringLiteral("1001"), &rejection))
            (void)status->displayText();
    });
    return 0;
}
