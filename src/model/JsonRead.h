#pragma once

#include "api/JSON.h"

#include <QString>
#include <optional>
#include <utility>

namespace nuvra::model {

// The first two elements of an "indices" array as integers (truncated toward zero); absent when
// the value is no array, has fewer than two elements, or either is no finite 64-bit number.
std::optional<std::pair<qint64, qint64>> readIndices(const api::JSON& indices);

// A decimal 64-bit integer: digits with one optional leading sign, nothing else, no overflow.
std::optional<qint64> parseDecimalInt64(QStringView text);

// True when the value is there but of another kind than asked for (not missing and not null):
// worth a line in the log, since the service documents the kind of every field.
inline bool isWrongKind(const api::JSON& value, api::JSON::Kind expected) {
    return value.kind() != expected && value.kind() != api::JSON::Kind::Invalid &&
           value.kind() != api::JSON::Kind::Null;
}

} // namespace nuvra::model
