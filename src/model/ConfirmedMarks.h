#pragma once

#include <QString>

#include <optional>

namespace nuvra::model {

// The account's like and retweet of a status as the service last confirmed them, held for as long
// as a read sent before that confirmation may still arrive (the request timeout). Such a read
// carries the marks as they stood when the service answered it, and storing them would undo a
// like the user has just seen confirmed; statuses parsed from the service take the held mark in
// place of theirs. Any thread.
class ConfirmedMarks {
public:
    enum class Mark { liked, retweeted };

    static void confirm(const QString& accountId, const QString& statusId, Mark mark, bool value);
    // The confirmed mark while it is held; none when nothing was confirmed or the hold has passed.
    static std::optional<bool> held(const QString& accountId, const QString& statusId, Mark mark);
    // Forgets every mark.
    static void clear();
};

} // namespace nuvra::model
