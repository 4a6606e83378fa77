// Drag to reorder rows of TableView: a press on a movable row followed by a drag lifts its cell,
// which follows the pointer; a line shows where it lands; the drop hands the move to the data
// source and then moves the row. Escape puts it back.
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QApplication>
#include <QMouseEvent>

namespace platform {

namespace {
constexpr int kIndicatorHeight = 2;
}

int TableView::reorderTargetIndex() const {
    const int from = indexOfId_.value(reorder_.rowId, -1);
    if (from < 0 || !reorder_.cell)
        return -1;
    const IndexPath fromPath = pathForIndex(from);
    const int start = sectionStarts_[size_t(fromPath.section)];
    const int end = start + numberOfRows(fromPath.section);
    const int center = reorder_.cellTop + rows_[size_t(from)].height / 2;
    int above = 0;
    for (int index = start; index < end; ++index) {
        if (index == from)
            continue;
        if (rectForRow(pathForIndex(index)).center().y() >= center)
            break;
        ++above;
    }
    return start + above;
}

bool TableView::reorderMouseMove(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    const QPoint position = event->position().toPoint();
    if (!reorder_.active) {
        if (!reorderingEnabled_ || pressedId_.isEmpty() || !dataSource_)
            return false;
        if ((position - pressPosition_).manhattanLength() < QApplication::startDragDistance())
            return false;
        const auto path = indexPathForIdentifier(pressedId_);
        TableViewCell* cell = visible_.value(pressedId_);
        if (!path || !cell || !dataSource_->canMoveRow(*this, *path))
            return false;
        const QRect rect = rectForRow(*path);
        reorder_.active = true;
        reorder_.rowId = pressedId_;
        reorder_.grabOffset = pressPosition_.y() - rect.top();
        reorder_.cell = cell;
        auto* indicator = new QWidget(viewport());
        indicator->setAutoFillBackground(true);
        indicator->setBackgroundRole(QPalette::Highlight);
        reorder_.indicator = indicator;
        cell->raise();
    }
    const int from = indexOfId_.value(reorder_.rowId, -1);
    if (from < 0 || !reorder_.cell) {
        cancelReorder();
        return true;
    }
    const int height = rows_[size_t(from)].height;
    reorder_.cellTop = std::clamp(position.y() - reorder_.grabOffset, -height / 2, viewport()->height() - height / 2);
    reorder_.cell->move(0, reorder_.cellTop);

    // The line goes under the last row that stays above the drop, or over the section's first.
    const int target = reorderTargetIndex();
    const IndexPath fromPath = pathForIndex(from);
    const int start = sectionStarts_[size_t(fromPath.section)];
    const int end = start + numberOfRows(fromPath.section);
    int lineY = rectForRow(fromPath).top();
    int passed = 0;
    for (int index = start; index < end; ++index) {
        if (index == from)
            continue;
        const QRect rect = rectForRow(pathForIndex(index));
        if (passed == 0)
            lineY = rect.top();
        if (passed == target - start)
            break;
        lineY = rect.bottom() + 1;
        ++passed;
    }
    if (reorder_.indicator) {
        reorder_.indicator->setGeometry(0, lineY - kIndicatorHeight / 2, viewportWidth(), kIndicatorHeight);
        reorder_.indicator->show();
        reorder_.indicator->raise();
    }
    return true;
}

bool TableView::reorderMouseRelease(QMouseEvent* event) {
    if (!reorder_.active)
        return false;
    if (event->button() != Qt::LeftButton)
        return true;
    const int from = indexOfId_.value(reorder_.rowId, -1);
    const int target = reorderTargetIndex();
    cancelReorder();
    if (from < 0 || target < 0 || target == from || !dataSource_)
        return true;
    const IndexPath fromPath = pathForIndex(from);
    const IndexPath toPath{fromPath.section, target - sectionStarts_[size_t(fromPath.section)]};
    dataSource_->moveRow(*this, fromPath, toPath);
    performBatchUpdates({.moves = {{fromPath, toPath}}});
    return true;
}

void TableView::cancelReorder() {
    if (reorder_.indicator)
        delete reorder_.indicator.data();
    reorder_ = ReorderDrag();
    relayout();
}

// ---- the reuse pool ----------------------------------------------------------------------------

void TableView::flushReusePool() {
    recycleAll();
    for (auto& pool : reusePool_)
        for (TableViewCell* cell : pool)
            delete cell;
    reusePool_.clear();
    relayout();
}

int TableView::reusePoolSize() const {
    int size = 0;
    for (const auto& pool : reusePool_)
        size += int(pool.size());
    return size;
}

} // namespace platform
