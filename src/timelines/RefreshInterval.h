#pragma once

#include <QDateTime>

#include <optional>

namespace nuvra::timelines {

// True when `last` lies less than `seconds` from `now`, on either side (a clock set back counts
// as recent too); false when there was no last time.
bool isWithinInterval(const std::optional<QDateTime>& last, const QDateTime& now, int seconds);

} // namespace nuvra::timelines
