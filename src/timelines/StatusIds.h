#pragma once

#include <QString>

#include <optional>

namespace nuvra::timelines {

// The max_id that asks for statuses strictly older than `id`: the id read as an unsigned decimal
// number, minus one. Absent when there is no id or it is not a decimal number (the page is then
// asked for without max_id).
std::optional<QString> maxIdBelow(const std::optional<QString>& id);

// The id as a signed 64-bit decimal number; absent when it does not read as one.
std::optional<qint64> signedStatusId(const QString& id);

// Containment for filtering rows by a typed query: case-insensitive and, for the status text,
// also blind to diacritics ("cafe" finds "Café").
bool containsIgnoringCase(const QString& text, const QString& query);
bool containsIgnoringCaseAndDiacritics(const QString& text, const QString& query);

} // namespace nuvra::timelines
