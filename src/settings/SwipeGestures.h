#pragma once

#include "settings/StatusAction.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace nuvra::settings {

// The status actions offered by swiping a status right and left.
struct SwipeGestures {
    QList<StatusAction> rightSwipeActions;
    QList<StatusAction> leftSwipeActions;

    bool operator==(const SwipeGestures&) const = default;

    // Right "reply", "quote"; left "like", "retweet", "bookmark".
    static const SwipeGestures& builtIn();

    // One JSON object with the two required arrays of action names; an unknown name makes the
    // whole value unreadable.
    QByteArray encode() const;
    static std::optional<SwipeGestures> decode(const QByteArray& data);
};

} // namespace nuvra::settings
