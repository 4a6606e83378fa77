#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace nuvra::model {

// The account's like and retweet of a status as the service last confirmed them. A read sent
// before that confirmation carries the marks as they stood when the service answered it, and
// storing them would undo a like the user has just seen confirmed: statuses parsed from the
// service take the mark in place of theirs while it is held (as long as such a read may still
// arrive, the request timeout), and a write of pages read earlier takes every mark confirmed since
// their first request was sent. Any thread.
class ConfirmedMarks {
public:
    using Clock = std::chrono::steady_clock;
    enum class Mark { liked, retweeted };

    static void confirm(const QString& accountId, const QString& statusId, Mark mark, bool value);
    // The confirmed mark while it is held; none when nothing was confirmed or the hold has passed.
    static std::optional<bool> held(const QString& accountId, const QString& statusId, Mark mark);
    // The mark confirmed at or after `sent`; none when there is none (marks are kept ten minutes).
    static std::optional<bool> confirmedSince(const QString& accountId, const QString& statusId, Mark mark,
                                              Clock::time_point sent);
    // Forgets every mark.
    static void clear();
};

} // namespace nuvra::model
