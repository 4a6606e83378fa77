// Batch updates of TableView: rows inserted, deleted, reloaded and moved, the reader's row kept.
#include "platform/LogCategories.h"
#include "kit/TableView.h"
#include "kit/FocusRing.h"

#include <QSet>
#include <algorithm>

namespace nuvra::kit {

// A batch of one section without moves changes only the rows it names: the rows that stay keep
// their identifiers and heights, and only the inserted rows are asked for theirs. A long table
// fed by a store then costs per update what the update holds (and moving its row entries).
bool TableView::applyRowChangesInPlace(const TableViewUpdates& updates) {
    if (!dataSource_ || !updates.moves.isEmpty() || geometry_.numberOfSections() != 1 ||
        dataSource_->numberOfSections(*this) != 1)
        return false;
    auto inSection = [](const QList<IndexPath>& paths) {
        return std::all_of(paths.begin(), paths.end(), [](const IndexPath& p) { return p.section == 0; });
    };
    if (!inSection(updates.deletions) || !inSection(updates.insertions) || !inSection(updates.reloads))
        return false;
    std::vector<int> deletions, insertions;
    for (const IndexPath& p : updates.deletions)
        deletions.push_back(p.row);
    for (const IndexPath& p : updates.insertions)
        insertions.push_back(p.row);
    std::sort(deletions.begin(), deletions.end());
    std::sort(insertions.begin(), insertions.end());
    if (std::adjacent_find(deletions.begin(), deletions.end()) != deletions.end() ||
        std::adjacent_find(insertions.begin(), insertions.end()) != insertions.end())
        return false;
    const int oldCount = geometry_.rowCount();
    const int newCount = oldCount - int(deletions.size()) + int(insertions.size());
    if ((!deletions.empty() && (deletions.front() < 0 || deletions.back() >= oldCount)) ||
        (!insertions.empty() && (insertions.front() < 0 || insertions.back() >= newCount)) ||
        std::max(0, dataSource_->numberOfRows(*this, 0)) != newCount)
        return false;
    if (deletions.empty() && insertions.empty())
        return true; // reloads only: the rows stay
    geometry_.spliceRows(
        deletions, insertions, [this](IndexPath path) { return dataSource_->identifierForRow(*this, path); },
        viewportWidth());
    return true;
}

void TableView::performBatchUpdates(const TableViewUpdates& updates) {
    // When the reader's row goes, the next row that stays takes its place, else the one before:
    // found now, among the rows as they are.
    QString anchorAfter, anchorBefore;
    if (const int oldAnchorIndex = anchor_.rowId.isEmpty() ? -1 : geometry_.indexOf(anchor_.rowId);
        oldAnchorIndex >= 0 && !updates.deletions.isEmpty()) {
        std::vector<int> deleted;
        for (const IndexPath& path : updates.deletions)
            deleted.push_back(flatIndex(path));
        std::sort(deleted.begin(), deleted.end());
        const auto isDeleted = [&](int i) { return std::binary_search(deleted.begin(), deleted.end(), i); };
        if (isDeleted(oldAnchorIndex)) {
            for (int i = oldAnchorIndex + 1; anchorAfter.isEmpty() && i < geometry_.rowCount(); ++i)
                if (!isDeleted(i))
                    anchorAfter = geometry_.idAt(i);
            for (int i = oldAnchorIndex - 1; anchorBefore.isEmpty() && i >= 0; --i)
                if (!isDeleted(i))
                    anchorBefore = geometry_.idAt(i);
        }
    }

    QSet<QString> reloaded;
    for (const IndexPath& path : updates.reloads) {
        const int index = flatIndex(path);
        if (index >= 0 && !reloaded.contains(geometry_.idAt(index))) {
            const QString id = geometry_.idAt(index);
            reloaded.insert(id);
            geometry_.forgetMeasuredHeights(id);
            recycle(id);
            // Measured again when it shows; until then it keeps the height it had, so the rows
            // below it keep their places unless its new content is taller or shorter.
            geometry_.restartReloadedRow(index, path, viewportWidth());
        }
    }

    const qsizetype expected = qsizetype(geometry_.rowCount()) - updates.deletions.size() + updates.insertions.size();
    if (!applyRowChangesInPlace(updates))
        rebuildRows();
    if (qsizetype(geometry_.rowCount()) != expected) {
        qCWarning(lcPlatform) << "TableView: batch update with" << updates.deletions.size() << "deletions and"
                              << updates.insertions.size() << "insertions gives" << geometry_.rowCount()
                              << "rows; reloading";
        recycleAll();
    } else {
        const QList<QString> shown = cells_.shown().keys();
        for (const QString& id : shown)
            if (!geometry_.contains(id))
                recycle(id);
    }

    if (!anchor_.rowId.isEmpty() && !geometry_.contains(anchor_.rowId)) {
        if (!anchorAfter.isEmpty() && geometry_.contains(anchorAfter))
            anchor_ = {anchorAfter, 0};
        else if (!anchorBefore.isEmpty() && geometry_.contains(anchorBefore))
            anchor_ = {anchorBefore, 0};
        else
            anchor_ = {};
    }
    if (!selectedId_.isEmpty() && !geometry_.contains(selectedId_))
        selectedId_.clear();
    focusRing_->refresh();
    if (prefetcher_ && isVisible()) {
        std::vector<int> inserted;
        for (const IndexPath& path : updates.insertions)
            inserted.push_back(flatIndex(path));
        askToPrefetch(inserted);
    }
    relayout();
}

void TableView::insertRows(const QList<IndexPath>& paths) {
    performBatchUpdates({.insertions = paths});
}

void TableView::deleteRows(const QList<IndexPath>& paths) {
    performBatchUpdates({.deletions = paths});
}

void TableView::reloadRows(const QList<IndexPath>& paths) {
    performBatchUpdates({.reloads = paths});
}

void TableView::moveRow(IndexPath from, IndexPath to) {
    performBatchUpdates({.moves = {{from, to}}});
}

} // namespace nuvra::kit
