#include "settings/StatusAction.h"

#include <iterator>

namespace nuvra::settings {

namespace {
const char* const kActionNames[] = {"reply",    "quote",         "like",       "retweet",
                                    "bookmark", "viewOnTwitter", "showThread", "share"};
}

QString statusActionName(StatusAction action) {
    return QString::fromLatin1(kActionNames[int(action)]);
}

std::optional<StatusAction> statusActionFromName(const QString& name) {
    for (int i = 0; i < int(std::size(kActionNames)); ++i)
        if (name == QLatin1String(kActionNames[i]))
            return StatusAction(i);
    return std::nullopt;
}

} // namespace nuvra::settings
