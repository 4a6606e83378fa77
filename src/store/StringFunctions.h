#pragma once

#include <sqlite3.h>

namespace nuvra::store {

// Text comparisons of the predicate language, registered on every connection as
// nv_str(value, operand, op, flags). They compare Unicode text (case folding, diacritics) and
// treat the operand as plain text, so "%", "_" and quotes match themselves.
enum class StringOp { Equal = 0, NotEqual = 1, BeginsWith = 2, EndsWith = 3, Contains = 4, Like = 5 };
enum StringFlag { CaseInsensitive = 1, DiacriticInsensitive = 2 };

void registerStringFunctions(sqlite3* db);

} // namespace nuvra::store
