#include "timeline_screens/UnreadCount.h"

#include <algorithm>

namespace nuvra::timeline_screens {

int UnreadCount::above(int row) {
    row = std::max(0, row);
    if (!valid_) {
        ownAbove_ = ownBetween(0, row);
    } else if (row > countedRow_) {
        ownAbove_ += ownBetween(countedRow_, row);
    } else if (row < countedRow_) {
        ownAbove_ -= ownBetween(row, countedRow_);
    }
    valid_ = true;
    countedRow_ = row;
    return row - ownAbove_;
}

int UnreadCount::ownBetween(int from, int to) const {
    int own = 0;
    for (int r = from; r < to; ++r)
        own += isOwn_(r) ? 1 : 0;
    return own;
}

} // namespace nuvra::timeline_screens
