#pragma once

#include <QString>
#include <bit>
#include <cstdint>

namespace nuvra::kit {

// A device pixel ratio as a part of a cache key: exact (its bits), and far cheaper than formatting
// the number as a decimal, which the keys of every icon and label picture looked up in a paint
// otherwise do.
inline QString devicePixelRatioKey(double ratio) {
    if (ratio == 1.0)
        return QStringLiteral("1");
    return QString::number(std::bit_cast<std::uint64_t>(ratio), 16);
}

} // namespace nuvra::kit
