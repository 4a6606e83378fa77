/*
 * Parses bytes into a JSON object and narrows a JSON number to an integer, giving nullopt on a
 * mismatch instead of a default value.
 */
#include "settings/JsonReading.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace nuvra::settings {

namespace JsonReading {

std::optional<QJsonObject> object(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<qint64> integer(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr double kLargestExact = 9007199254740992.0; // 2^53
    // The truncation test rejects 1.5 but lets 3.0 through as 3. The bound itself, 2^53, is
    // accepted; beyond it doubles skip integers.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kLargestExact)
        return std::nullopt;
    return qint64(number);
}

} // namespace JsonReading

} // namespace nuvra::settings

// namespace JsonReading
