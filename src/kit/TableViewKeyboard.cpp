// Keyboard navigation of TableView: the keys move the selection, Return opens the selected row.
#include "kit/TableView.h"

#include <QKeyEvent>
#include <algorithm>
#include <iterator>

namespace nuvra::kit {

// Tests `from` itself first, so callers pass the neighbour of the selected row. A start outside
// the rows (-1 or the row count) gives -1 without asking the delegate. `step` must not be 0, or a
// refused row would be asked about forever.
int TableView::nextSelectableIndex(int from, int step) const {
    for (int index = from; index >= 0 && index < geometry_.rowCount(); index += step)
        if (!delegate_ || delegate_->shouldSelectRow(*this, pathForIndex(index)))
            return index;
    return -1;
}

// Gives a flat row index, or -1 when the key has nowhere to go.
int TableView::keyTarget(int key) const {
    if (geometry_.isEmpty())
        return -1;
    const int last = geometry_.rowCount() - 1;
    // Without a selection this is -1, which makes Down start at row 0 (-1 + 1).
    const int selected = selectedId_.isEmpty() ? -1 : geometry_.indexOf(selectedId_);
    const int page = std::max(1, viewport()->height());
    switch (key) {
    case Qt::Key_Down: return nextSelectableIndex(selected + 1, 1);
    case Qt::Key_Up: return selected < 0 ? nextSelectableIndex(0, 1) : nextSelectableIndex(selected - 1, -1);
    case Qt::Key_Home: return nextSelectableIndex(0, 1);
    case Qt::Key_End: return nextSelectableIndex(last, -1);
    case Qt::Key_PageDown: {
        // A page below the selected row (or below the viewport's top without a selection).
        const qint64 from = selected >= 0 ? rowTop(selected) : qint64(scrollY_) - headerHeight();
        // The `selected + 1` keeps the key moving past tall rows: with 500-pixel rows, a 300-pixel
        // page and row 2 selected at 1000, position 1300 is still in row 2, so row 3 is taken.
        const int index = std::max(rowIndexAtContentY(std::max<qint64>(0, from + page)), selected + 1);
        const int found = index <= last ? nextSelectableIndex(index, 1) : -1;
        return found >= 0 ? found : nextSelectableIndex(last, -1);
    }
    case Qt::Key_PageUp: {
        const qint64 from = selected >= 0 ? rowTop(selected) : qint64(scrollY_) - headerHeight();
        int index = rowIndexAtContentY(std::max<qint64>(0, from - page));
        // Likewise for Page Up: the target has to lie above the selection. From row 0 this gives
        // -1, and the first selectable row is used instead.
        if (selected >= 0 && index >= selected)
            index = selected - 1;
        const int found = index >= 0 ? nextSelectableIndex(index, -1) : -1;
        return found >= 0 ? found : nextSelectableIndex(0, 1);
    }
    default: return -1;
    }
}

void TableView::scrollToRowIfNeeded(IndexPath path) {
    const QRect rect = rectForRow(path);
    if (rect.isNull())
        return;
    const int viewportHeight = viewport()->height();
    // A 60-pixel row below the edge of a 400-pixel viewport passes 340; a row taller than the
    // viewport passes 0, as a row cut off at the top does.
    if (rect.top() < 0)
        scrollToRow(path, 0);
    else if (rect.bottom() >= viewportHeight)
        scrollToRow(path, std::max(0, viewportHeight - rect.height()));
}

void TableView::keyPressEvent(QKeyEvent* event) {
    if (reorder_->isActive() && event->key() == Qt::Key_Escape) {
        reorder_->cancel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const auto selected = selectedRow();
        if (!selected) {
            event->ignore();
            return;
        }
        scrollToRowIfNeeded(*selected);
        if (delegate_)
            delegate_->didSelectRow(*this, *selected);
        return;
    }
    static constexpr int kMovingKeys[] = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                                          Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    const bool moving =
        std::find(std::begin(kMovingKeys), std::end(kMovingKeys), event->key()) != std::end(kMovingKeys);
    // Shift is not in the mask, so Shift with an arrow still moves the selection.
    if (!moving || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int target = keyTarget(event->key());
    if (target < 0)
        return; // already at the end the key moves to
    const IndexPath path = pathForIndex(target);
    // Read before selectRow replaces the selection, so the delegate hears which row was left. If
    // the target is the row already selected, no deselection is reported.
    const auto previous = selectedRow();
    if (previous && *previous != path && delegate_)
        delegate_->didDeselectRow(*this, *previous);
    selectRow(path);
    scrollToRowIfNeeded(path);
}

} // namespace nuvra::kit
