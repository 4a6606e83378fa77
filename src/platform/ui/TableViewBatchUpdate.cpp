#include "platform/ui/TableView.h"

#include <QSet>
#include <algorithm>

namespace nuvra::platform::ui {

// A batch of one section without moves changes only the rows it names: the rows that stay keep
// their identifiers and heights, and only the inserted rows are asked for theirs. A long table
// fed by a store then costs per update what the update holds, plus moving its row entries.
bool TableView::applyRowChangesInPlace(const TableViewUpdates& updates) {
    if (!dataSource_ || !updates.moves.isEmpty() || sectionStarts_.size() != 1 ||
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
    const int oldCount = int(rows_.size());
    const int newCount = oldCount - int(deletions.size()) + int(insertions.size());
    if ((!deletions.empty() && (deletions.front() < 0 || deletions.back() >= oldCount)) ||
        (!insertions.empty() && (insertions.front() < 0 || insertions.back() >= newCount)) ||
        std::max(0, dataSource_->numberOfRows(*this, 0)) != newCount)
        return false;
    if (deletions.empty() && insertions.empty())
        return true; // reloads only: the rows stay

    std::vector<Row> next;
    next.reserve(size_t(newCount));
    QSet<QString> deleted;
    for (int i : deletions)
        deleted.insert(rows_[size_t(i)].id);
    const int width = viewportWidth();
    size_t old = 0, del = 0, ins = 0;
    std::vector<int> inserted; // indexes in `next` of the new rows
    for (int i = 0; i < newCount; ++i) {
        if (ins < insertions.size() && insertions[ins] == i) {
            ++ins;
            inserted.push_back(i);
            next.push_back(Row{});
            continue;
        }
        while (del < deletions.size() && deletions[del] == int(old)) {
            ++del;
            ++old;
        }
        next.push_back(std::move(rows_[old++]));
    }
    // Identifiers of the new rows, unique among the rows that stay.
    QSet<QString> taken;
    for (int i : inserted) {
        const IndexPath path{0, i};
        QString id = dataSource_->identifierForRow(*this, path);
        if ((indexOfId_.contains(id) && !deleted.contains(id)) || taken.contains(id))
            id += QChar(0x1f) + QString::number(i);
        taken.insert(id);
        Row& row = next[size_t(i)];
        row.id = id;
        setStartingHeight(row, path, width);
    }
    rows_ = std::move(next);
    indexOfId_.clear();
    indexOfId_.reserve(qsizetype(rows_.size()));
    for (int i = 0; i < int(rows_.size()); ++i)
        indexOfId_.insert(rows_[size_t(i)].id, i);
    topsDirty_ = true;
    return true;
}

} // namespace nuvra::platform::ui
