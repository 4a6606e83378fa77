/*
 * Default behaviour shared by the data sources, built on count(), statusAt() and tweetMarker(),
 * which they supply or override.
 */
#include "timelines/TimelineController.h"

#include "timelines/StatusIds.h"
#include "timelines/TweetMarkerUpdater.h"

#include <QtGlobal>

namespace nuvra::timelines {

void notImplemented() {
    qFatal("Not implemented");
}

void TimelineController::forEachStatus(const std::function<void(const model::Status&)>&) const {
    qFatal("compactMap is not offered by this timeline");
}

std::optional<int> TimelineController::row(const QString& statusId) const {
    const std::optional<qint64> id = signedStatusId(statusId);
    if (!id)
        return std::nullopt;
    const int rows = count();
    // Rows run newest first, so the first id not above the wanted one is the match or the next
    // older status. With rows 90, 70 and 50, id 60 gives row 2, and id 40 gives none.
    for (int index = 0; index < rows; ++index)
        if (statusAt(index).idValue() <= *id)
            return index;
    return std::nullopt;
}

model::User TimelineController::author(int row) const {
    return statusAt(row).shownStatus().user();
}

void TimelineController::markPosition(const QString& statusId) {
    if (TweetMarkerUpdater* marker = tweetMarker())
        marker->mark(statusId);
}

QString TimelineController::rowIdentifier(int index) const {
    return statusAt(index).id();
}

} // namespace nuvra::timelines
