#pragma once

#include <QString>

#include <optional>

namespace nuvra::platform {

// Copies `source` to `target`, replacing a file already there in one step (written to a temporary
// beside it, then renamed over it): the target is the old file or the whole new one, never a mix.
// Returns the reason when nothing was written. Any thread.
std::optional<QString> copyReplacing(const QString& source, const QString& target);

} // namespace nuvra::platform
