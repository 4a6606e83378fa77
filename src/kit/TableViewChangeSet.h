#pragma once

#include "kit/TableViewTypes.h"

namespace nuvra::kit {

// A store's change set for a result shown as one section — rows deleted by old index, inserted by
// new index, modified by old index — as the table's batch update: modified rows are reloaded.
TableViewUpdates tableUpdatesFromChangeSet(const QList<int>& deletions, const QList<int>& insertions,
                                           const QList<int>& modifications, int section = 0);

} // namespace nuvra::kit
