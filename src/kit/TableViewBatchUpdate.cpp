#include "kit/TableView.h"

#include <QSet>
#include <algorithm>

namespace nuvra::kit {

// A batch of one section without moves changes only the rows it names: the rows that stay keep
// their identifiers and heights, and only the inserted rows are asked for theirs. A long table
// fed by a store then costs per update what the update holds (and moving its row entries).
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

    // The rows that stay keep their order; each keeps its shift (new index less old) within a run
    // of rows between two changes. The id index moves the longest run by its shared shift and the
    // other rows one by one, so a page inserted on top costs the page, not the rows below it.
    struct Run {
        int newFirst = 0;
        int count = 0;
        int delta = 0;
    };
    std::vector<Run> runs;
    std::vector<Row> next;
    next.reserve(size_t(newCount));
    for (int i : deletions)
        indexOfId_.remove(rows_[size_t(i)].id);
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
        const int delta = i - int(old);
        if (runs.empty() || runs.back().delta != delta || runs.back().newFirst + runs.back().count != i)
            runs.push_back({i, 0, delta});
        ++runs.back().count;
        next.push_back(std::move(rows_[old++]));
    }
    rows_ = std::move(next);
    const auto longest =
        std::max_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.count < b.count; });
    const int sharedDelta = longest == runs.end() ? 0 : longest->delta;
    indexOfId_.shiftAll(sharedDelta);
    for (auto run = runs.begin(); run != runs.end(); ++run) {
        if (run == longest || run->delta == sharedDelta)
            continue;
        for (int i = run->newFirst; i < run->newFirst + run->count; ++i)
            indexOfId_.shiftOne(rows_[size_t(i)].id, run->delta - sharedDelta);
    }
    // Identifiers of the new rows, unique among the rows that stay.
    QSet<QString> taken;
    for (int i : inserted) {
        const IndexPath path{0, i};
        QString id = dataSource_->identifierForRow(*this, path);
        if (indexOfId_.contains(id) || taken.contains(id))
            id += QChar(0x1f) + QString::number(i);
        taken.insert(id);
        Row& row = rows_[size_t(i)];
        row.id = id;
        setStartingHeight(row, path, width);
    }
    for (int i : inserted)
        indexOfId_.insert(rows_[size_t(i)].id, i);
    const int firstChanged =
        std::min(deletions.empty() ? newCount : deletions.front(), insertions.empty() ? newCount : insertions.front());
    invalidateTopsFrom(firstChanged);
    return true;
}

} // namespace nuvra::kit
