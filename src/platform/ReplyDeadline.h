#pragma once

#include <chrono>

namespace nuvra::platform {

// How long a fetch of a picture or other media may run in all, from its start, as the service's
// requests may: a body that keeps trickling in (a byte now and then is enough for an idle time-out)
// holds its connection no longer (HttpFetch's Bounds::deadlineMs).
inline constexpr std::chrono::milliseconds kMediaDeadline{60000};

} // namespace nuvra::platform
