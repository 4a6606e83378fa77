#pragma once

// Whether a table's shown rows each have the height of what they show now (after a text-size
// change, none keeps the height of the size before). Turns the event loop once first, so a
// remeasure queued for the next turn has run.
#include "kit/TableView.h"
#include "kit/TableViewCell.h"

#include <QCoreApplication>

namespace nuvra::testsupport {

inline bool shownRowsFitTheirContent(kit::TableView* table) {
    QCoreApplication::processEvents();
    const QList<kit::TableViewCell*> cells = table->visibleCells();
    for (kit::TableViewCell* cell : cells)
        if (cell->height() != cell->preferredHeight(cell->width()))
            return false;
    return !cells.isEmpty();
}

} // namespace nuvra::testsupport
