#pragma once

#include <QString>
#include <optional>

namespace nuvra::status {

// A cell that names the status it shows (for a retweet, the retweet's own id); the timeline
// screens remember their reading position by the id of the first visible cell.
class IdentifiableCell {
public:
    virtual ~IdentifiableCell() = default;
    virtual const std::optional<QString>& id() const = 0;
};

} // namespace nuvra::status
