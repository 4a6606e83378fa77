// Batch updates of CollectionView: items that stay keep their cells, moved to their new paths.
#include "platform/LogCategories.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/FocusRing.h"

#include <QSet>

namespace nuvra::kit {

// Maps every old path that survives to its new path, or gives nothing when the updates do not add
// up; deleted items simply have no entry. numberOfItems() here still answers with the counts from
// before the change, while the data source already answers with the new ones, so this must run
// before readCounts().
std::optional<std::map<IndexPath, IndexPath>> CollectionView::itemMoves(const CollectionViewUpdates& updates) const {
    if (!dataSource_)
        return std::nullopt;
    const int sections = numberOfSections();
    if (std::max(0, dataSource_->numberOfSections(*this)) != sections)
        return std::nullopt;
    std::vector<int> newCounts;
    for (int section = 0; section < sections; ++section)
        newCounts.push_back(std::max(0, dataSource_->numberOfItems(*this, section)));
    const auto isOld = [this](IndexPath p) { return p.row >= 0 && p.row < numberOfItems(p.section); };
    const auto isNew = [&](IndexPath p) {
        return p.section >= 0 && p.section < sections && p.row >= 0 && p.row < newCounts[size_t(p.section)];
    };

    // Old items that leave their place, and new places that are taken by insertions and moves.
    QSet<IndexPath> leaving;
    QSet<IndexPath> taken;
    for (const IndexPath& path : updates.deletions) {
        if (!isOld(path) || leaving.contains(path))
            return std::nullopt;
        leaving.insert(path);
    }
    for (const IndexPath& path : updates.reloads)
        if (!isOld(path))
            return std::nullopt;
    for (const IndexPath& path : updates.insertions) {
        if (!isNew(path) || taken.contains(path))
            return std::nullopt;
        taken.insert(path);
    }
    std::map<IndexPath, IndexPath> moves;
    // A move takes its source like a deletion and its target like an insertion, so a path both
    // deleted and moved, or two changes aiming at one place, reject the whole batch.
    for (const auto& [from, to] : updates.moves) {
        if (!isOld(from) || !isNew(to) || leaving.contains(from) || taken.contains(to))
            return std::nullopt;
        leaving.insert(from);
        taken.insert(to);
        moves.emplace(from, to);
    }

    // Per section, the items that stay fill the places not taken, in their old order.
    std::map<IndexPath, IndexPath> result = moves;
    for (int section = 0; section < sections; ++section) {
        int staying = 0;
        for (int row = 0; row < numberOfItems(section); ++row)
            staying += leaving.contains({section, row}) ? 0 : 1;
        int takenHere = 0;
        for (int row = 0; row < newCounts[size_t(section)]; ++row)
            takenHere += taken.contains({section, row}) ? 1 : 0;
        // With 4 old items, one deletion and one insertion, 3 stay and 1 place is taken, so the
        // data source must now report 4.
        if (staying + takenHere != newCounts[size_t(section)])
            return std::nullopt;
        int place = 0;
        for (int row = 0; row < numberOfItems(section); ++row) {
            if (leaving.contains({section, row}))
                continue;
            // Old rows 0 to 3 with row 1 deleted and row 0 inserted: place 0 is taken, so 0 goes
            // to 1, 2 to 2 and 3 to 3. The sum checked above keeps place below the new count.
            while (taken.contains({section, place}))
                ++place;
            result.emplace(IndexPath{section, row}, IndexPath{section, place++});
        }
    }
    return result;
}

void CollectionView::performBatchUpdates(const CollectionViewUpdates& updates) {
    const auto moves = itemMoves(updates);
    if (!moves) {
        qCWarning(lcPlatform) << "CollectionView: a batch update that does not fit the item counts; reloading";
        reloadData();
        return;
    }
    QSet<IndexPath> reloaded(updates.reloads.begin(), updates.reloads.end());
    // Collected first, so that recycle() is not called while visible_ is being walked. A reloaded
    // item that stays does have an entry in moves, hence the second test.
    std::vector<IndexPath> going;
    for (const auto& [path, cell] : visible_)
        if (!moves->contains(path) || reloaded.contains(path))
            going.push_back(path);
    for (const IndexPath& path : going)
        recycle(path);
    std::map<IndexPath, CollectionViewCell*> moved;
    // A second map is needed because old and new paths overlap: after an insertion at row 0, row 0
    // becomes 1 while row 1 still has its own cell. at() throws for a path without an entry, so
    // deleted items must have been recycled before this.
    for (const auto& [path, cell] : visible_)
        moved.emplace(moves->at(path), cell);
    visible_ = std::move(moved);

    if (selected_) {
        // The selection follows its item and is dropped when the item was deleted; a reloaded item
        // stays selected.
        const auto found = moves->find(*selected_);
        selected_ = found == moves->end() ? std::nullopt : std::optional<IndexPath>(found->second);
        focusRing_->refresh();
    }
    pressed_.reset();
    // The old counts are replaced only now that the moves are applied.
    readCounts();
    layoutInvalidated();
}

void CollectionView::insertItems(const QList<IndexPath>& paths) {
    performBatchUpdates({.insertions = paths});
}

void CollectionView::deleteItems(const QList<IndexPath>& paths) {
    performBatchUpdates({.deletions = paths});
}

void CollectionView::reloadItems(const QList<IndexPath>& paths) {
    performBatchUpdates({.reloads = paths});
}

} // namespace nuvra::kit
