#pragma once

#include <QLatin1StringView>

namespace nuvra::timeline_screens {

// A new trends place was stored (the trends-location picker posts it, with no object): the search
// shortcuts fetch their trends again.
inline constexpr QLatin1StringView kTrendsLocationUpdatedNotification{"trendsLocationUpdated"};

} // namespace nuvra::timeline_screens
