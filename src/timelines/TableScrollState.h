#pragma once

#include "model/Column.h"

#include <QString>

#include <functional>
#include <optional>

namespace nuvra::timelines {

class TimelineController;

// The saved scroll position of a timeline table: the topmost visible status, how far the top of
// its row is below the top of the visible area (the row's top minus the content offset, in
// pixels), and the column's last-read status. The column keeps the three values in its scrollId,
// scrollOffset and lastReadId; the record itself is never stored.
struct TableScrollState {
    QString cellId;
    double cellOffset = 0;
    std::optional<QString> lastReadId;

    bool operator==(const TableScrollState&) const = default;
};

// The last-read id to keep when `incoming` is saved over `stored`: the stored one stays when none
// comes; otherwise the incoming one when none is stored or when it is the newer status (the larger
// id). The stored last-read position never moves back.
std::optional<QString> laterLastReadId(const std::optional<QString>& stored, const std::optional<QString>& incoming);

// Writes the state into the column (scrollId, scrollOffset, and lastReadId by laterLastReadId).
// Inside a write of the column's store.
void writeScrollState(model::Column& column, const TableScrollState& state);
// Writes the state into the column on the next turn of the main loop, in one write with every
// other place handed over before then; what is still waiting when the application quits is
// written then. A column deleted meanwhile is left out. Main thread.
void writeScrollStateOnNextTurn(const model::Column& column, const TableScrollState& state);

// The position the column keeps; none when it has no scroll id.
std::optional<TableScrollState> storedScrollState(const model::Column& column);

// What restoring a saved position does with the controller's rows.
struct ScrollRestore {
    // The row to bring to the top: the saved status's row (or the next older one's); when the
    // status is gone, ten rows above the bottom; none when there are no rows.
    std::optional<int> scrollRow;
    // When set, the content offset then becomes the top of scrollRow's rectangle minus this (a
    // saved row 0 of a timeline is always shown from its top).
    std::optional<double> offsetBelowRowTop;
    // The unread count: the row of the last-read status, 0 when there is none.
    int unreadRow = 0;
    // Whether the unread badge shows detached (the last-read row lies above the shown row, or
    // there is nothing to scroll to) or attached; none leaves the badge's look as it is.
    std::optional<bool> detachedBadge;
};
// The rows a plan is made over, numbered from the top of the table.
struct ScrollRows {
    int count = 0;
    // The row of the status of this id; for a timeline the next older status's when it is gone.
    // None when no row qualifies.
    std::function<std::optional<int>(const QString& statusId)> rowOf;
    // A timeline shows its newest row from its top; a conversation keeps the saved offset of its
    // first row like any other's.
    bool firstRowFromTop = true;
};
ScrollRestore planScrollRestore(const ScrollRows& rows, const std::optional<TableScrollState>& state);
// The same over a timeline's rows.
ScrollRestore planScrollRestore(const TimelineController& controller, const std::optional<TableScrollState>& state);

} // namespace nuvra::timelines
