#include "timelines/RefreshInterval.h"

#include <cstdlib>

namespace nuvra::timelines {

bool isWithinInterval(const std::optional<QDateTime>& last, const QDateTime& now, int seconds) {
    return last && std::llabs(last->msecsTo(now)) < qint64(seconds) * 1000;
}

} // namespace nuvra::timelines
