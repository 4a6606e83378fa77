// What a TableView answers about its rows and their cells.
#include "kit/TableView.h"

#include <algorithm>

namespace nuvra::kit {

// Works in row coordinates, with the scroll offset added and the table header's height taken off.
// Points over the table header, past the last row's content or beside the rows have no path.
std::optional<IndexPath> TableView::indexPathAt(const QPoint& viewportPoint) const {
    const qint64 y = qint64(scrollY_) + viewportPoint.y() - headerHeight();
    if (geometry_.isEmpty() || y < 0 || y >= geometry_.rowsHeight() || viewportPoint.x() < 0 ||
        viewportPoint.x() >= viewportWidth())
        return std::nullopt;
    const int index = rowIndexAtContentY(y);
    // The row's span is half-open: a row at 100 that is 40 high owns 100 to 139, and 140 is the
    // next row or a band.
    if (y < rowTop(index) || y >= rowTop(index) + geometry_.row(index).height)
        return std::nullopt; // a section's header or footer band
    return pathForIndex(index);
}

// In viewport coordinates, so it may lie out of sight: header 50, row top 200 and scroll offset
// 120 give y = 130. A path that is no row gives a null rect.
QRect TableView::rectForRow(IndexPath path) const {
    const int index = flatIndex(path);
    if (index < 0)
        return {};
    return QRect(0, int(headerHeight() + rowTop(index) - scrollY_), viewportWidth(), geometry_.row(index).height);
}

TableViewCell* TableView::cellForRow(IndexPath path) const {
    const int index = flatIndex(path);
    return index < 0 ? nullptr : cells_.cellFor(geometry_.idAt(index));
}

// Goes through the row's id, so the path is where the row stands now.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    const QString* rowId = cells_.rowOf(cell);
    if (!rowId)
        return std::nullopt;
    return indexPathForIdentifier(*rowId);
}

// Held cells are filtered by what the viewport shows, and ids without a row are skipped. Sorting
// the flat indexes puts the paths in table order whatever order the cells are stored in.
QList<IndexPath> TableView::indexPathsForVisibleRows() const {
    QList<int> indexes;
    const QRect shown = viewport()->rect();
    for (auto it = cells_.shown().cbegin(); it != cells_.shown().cend(); ++it) {
        const int index = geometry_.indexOf(it.key());
        if (index >= 0 && rectForRow(pathForIndex(index)).intersects(shown))
            indexes.append(index);
    }
    std::sort(indexes.begin(), indexes.end());
    QList<IndexPath> paths;
    for (int index : indexes)
        paths.append(pathForIndex(index));
    return paths;
}

QList<TableViewCell*> TableView::visibleCells() const {
    QList<TableViewCell*> cells;
    for (const IndexPath& path : indexPathsForVisibleRows())
        cells.append(cellForRow(path));
    return cells;
}

// An empty string means the path is not a row.
QString TableView::identifierForRow(IndexPath path) const {
    const int index = flatIndex(path);
    return index < 0 ? QString() : geometry_.idAt(index);
}

std::optional<IndexPath> TableView::indexPathForIdentifier(const QString& rowId) const {
    const int index = geometry_.indexOf(rowId);
    if (index < 0)
        return std::nullopt;
    return pathForIndex(index);
}

} // namespace nuvra::kit
