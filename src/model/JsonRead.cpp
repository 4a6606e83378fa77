#include "model/JsonRead.h"

#include <limits>

namespace nuvra::model {

std::optional<std::pair<qint64, qint64>> readIndices(const api::JSON& indices) {
    if (indices.kind() != api::JSON::Kind::Array)
        return std::nullopt;
    const std::optional<qint64> start = indices[0].asInteger();
    if (!start)
        return std::nullopt;
    const std::optional<qint64> end = indices[1].asInteger();
    if (!end)
        return std::nullopt;
    return std::make_pair(*start, *end);
}

std::optional<qint64> parseDecimalInt64(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum of the range reads too.
    qint64 value = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (minimum + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == minimum)
        return std::nullopt;
    return -value;
}

} // namespace nuvra::model
