#pragma once

#include <QString>

namespace nuvra::api {

// The shortest decimal text that reads back to the same double: an integral value keeps ".0"
// (200.0), magnitudes below 1e-4 or from 1e16 up use exponent notation (1e-05, 1e+16).
QString shortestDoubleText(double value);

} // namespace nuvra::api
