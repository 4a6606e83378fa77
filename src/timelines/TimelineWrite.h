#pragma once

#include "model/ConfirmedMarks.h"
#include "model/Status.h"
#include "model/Timelines.h"
#include "store/Realm.h"

#include <QDateTime>

#include <functional>
#include <vector>

namespace nuvra::timelines {

// Finds a stored timeline on a handle (null when it does not exist).
using TimelineLocator = std::function<model::Timeline(store::Realm& realm)>;

enum class Placement { top, bottom };

struct TimelineWriteResult {
    bool written = false; // the write committed
    int kept = 0;         // statuses stored: new to the timeline and passed by the mute filters
};

// The statuses no mute filter of the account matches, in their order.
std::vector<model::Status> withoutMuted(const QString& accountId, std::vector<model::Status> statuses);

// The statuses with an id not seen before among them, in their order: a page may repeat a status.
std::vector<model::Status> withoutRepeatedIds(std::vector<model::Status> statuses);

// The statuses that are no retweets, in their order.
std::vector<model::Status> withoutRetweets(std::vector<model::Status> statuses);

// Inside a write of fetched statuses: each like or retweet the service confirmed since `firstSent`
// (or, without it, one still held) holds over what the status and those it carries say.
void takeConfirmedMarks(const model::Status& status, const QString& accountId,
                        std::optional<model::ConfirmedMarks::Clock::time_point> firstSent);

// One write on the calling thread's default store: puts the statuses (newest first) at the top
// or the bottom of the located timeline and stamps its lastUpdate with `now`. Each id goes in
// once: a status repeated in the page is stored at its first place, and one the timeline holds
// already is not stored again. The mute filters are applied first when `filter` holds. Nothing is written when the store cannot be opened or
// the timeline does not exist. `firstSent` is when the first request for the statuses was sent: a
// like or retweet the service confirmed since then holds over what they say.
TimelineWriteResult writeFetchedStatuses(const QString& accountId, const TimelineLocator& locate,
                                         std::vector<model::Status> statuses, Placement placement, const QDateTime& now,
                                         bool filter = true,
                                         std::optional<model::ConfirmedMarks::Clock::time_point> firstSent = {});

} // namespace nuvra::timelines
