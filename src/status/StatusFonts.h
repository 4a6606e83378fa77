#pragma once

#include <QFont>

namespace nuvra::status {

// The system font at a size in points of the views (one point = one device-independent pixel) and
// a weight; sizes are the base size plus the "textSize" offset.
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);

} // namespace nuvra::status
