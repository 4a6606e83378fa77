#pragma once

#include <QString>

#include <functional>

namespace nuvra::timeline_screens {

// How many of the rows above the last-read one the badge counts: the account's own statuses and
// retweets are left out, for the user has seen what they posted. Counted over the rows that
// changed since the last count while the rows stand; once they change, over them all again.
class UnreadCount {
public:
    // Whether row r is the account's own.
    using IsOwn = std::function<bool(int row)>;

    explicit UnreadCount(IsOwn isOwn) : isOwn_(std::move(isOwn)) {}

    // The count for the rows 0 to row − 1.
    int above(int row);
    // The rows were replaced, inserted or removed.
    void rowsChanged() { valid_ = false; }

private:
    int ownBetween(int from, int to) const;

    IsOwn isOwn_;
    bool valid_ = false;
    int countedRow_ = 0;
    int ownAbove_ = 0;
};

} // namespace nuvra::timeline_screens
