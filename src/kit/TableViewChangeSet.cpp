/*
 * Pairs every row of the three lists with the one section given, keeping each list's order and any
 * duplicates as they came; nothing is sorted, checked or merged, and modified rows turn into
 * reloads.
 */
#include "kit/TableViewChangeSet.h"

namespace nuvra::kit {

TableViewUpdates tableUpdatesFromChangeSet(const QList<int>& deletions, const QList<int>& insertions,
                                           const QList<int>& modifications, int section) {
    TableViewUpdates updates;
    updates.deletions.reserve(deletions.size());
    for (int row : deletions)
        updates.deletions.append({section, row});
    updates.insertions.reserve(insertions.size());
    for (int row : insertions)
        updates.insertions.append({section, row});
    updates.reloads.reserve(modifications.size());
    for (int row : modifications)
        updates.reloads.append({section, row});
    return updates;
}

} // namespace nuvra::kit
