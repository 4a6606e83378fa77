#pragma once

#include <QString>

namespace nuvra::kit {

// The time text of a video or a recording: "mm:ss" ("03:07"), and "h:mm:ss" ("1:02:03") from an hour
// on, so a long video never reads as a short one. Fractions are dropped; a negative or non-finite
// time reads "00:00".
QString formattedDuration(double seconds);

} // namespace nuvra::kit
