#pragma once

#include <QJsonValue>
#include <QVariant>

#include <optional>

// Property-list style values that keep their kind through a JSON file: booleans, integers,
// doubles, strings, data, dates, arrays and dictionaries (of such values). Each is written as
// a one-key JSON object naming its kind, e.g. {"integer": "360"} or {"data": "<base64>"}.
namespace nuvra::platform::typedvalue {

enum class Kind { Bool, Integer, Double, String, Data, Date, Array, Dictionary };

// The kind of a value, after normalize(); none for an unsupported value.
std::optional<Kind> kindOf(const QVariant& value);

// Brings a value to its canonical QVariant type (any integer -> qlonglong, float -> double,
// QStringList -> QVariantList, QDateTime -> UTC), checking nested values. None when some part
// is of no supported kind.
std::optional<QVariant> normalize(const QVariant& value);

QJsonValue encode(const QVariant& normalized);
// None when the JSON is not a well-formed typed value.
std::optional<QVariant> decode(const QJsonValue& json);

} // namespace nuvra::platform::typedvalue
