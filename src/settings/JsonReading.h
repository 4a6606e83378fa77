#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace nuvra::settings {

// Strict readers for the settings' JSON values: a value of another kind reads as none.
namespace JsonReading {
std::optional<QJsonObject> object(const QByteArray& data);
// An integral JSON number that fits in 53 bits.
std::optional<qint64> integer(const QJsonValue& value);
} // namespace JsonReading

} // namespace nuvra::settings

// namespace JsonReading
