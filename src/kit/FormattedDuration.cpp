/*
 * Cuts a time down to whole seconds and splits it into padded fields.
 */
#include "kit/FormattedDuration.h"

#include <cmath>

namespace nuvra::kit {

QString formattedDuration(double seconds) {
    // Checked before the cast, because converting NaN or infinity to an integer is undefined.
    // 3723.9 becomes 3723, which splits into 1, 2 and 3 and reads "1:02:03".
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    const qint64 hours = whole / 3600;
    const int minutes = int(whole / 60 % 60);
    const int rest = int(whole % 60);
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace nuvra::kit
