#pragma once

#include "model/User.h"

#include <QList>
#include <QString>

#include <optional>

namespace nuvra::compose_screens {

// The mention the selection lies in: its range ("@" included) and the typed name without "@".
struct MentionAtCaret {
    int start = 0;
    int length = 0;
    QString typed;
};

// The first mention of the text that contains the selection (a caret right after its last letter
// counts as inside); none when there is none.
std::optional<MentionAtCaret> mentionAtSelection(const QString& text, int selectionStart, int selectionEnd);

// Stored users whose screen name contains `typed` (any case): those the account follows when any
// match, else any stored user; one per screen name.
QList<model::User> suggestedUsers(const QString& accountId, const QString& typed);

} // namespace nuvra::compose_screens
