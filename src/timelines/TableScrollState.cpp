#include "timelines/TableScrollState.h"

#include "timelines/TimelineController.h"

#include <algorithm>

namespace nuvra::timelines {

namespace {

constexpr int rowsAboveBottom = 10;

} // namespace

std::optional<QString> laterLastReadId(const std::optional<QString>& stored, const std::optional<QString>& incoming) {
    if (!incoming)
        return stored;
    if (!stored)
        return incoming;
    bool storedIsNumber = false;
    bool incomingIsNumber = false;
    const qint64 storedId = stored->toLongLong(&storedIsNumber);
    const qint64 incomingId = incoming->toLongLong(&incomingIsNumber);
    if (!incomingIsNumber)
        return stored;
    if (!storedIsNumber)
        return incoming;
    return incomingId > storedId ? incoming : stored;
}

void writeScrollState(model::Column& column, const TableScrollState& state) {
    column.setScrollId(state.cellId);
    column.setScrollOffset(state.cellOffset);
    column.setLastReadId(laterLastReadId(column.lastReadId(), state.lastReadId));
}

std::optional<TableScrollState> storedScrollState(const model::Column& column) {
    const std::optional<QString> cellId = column.scrollId();
    if (!cellId)
        return std::nullopt;
    return TableScrollState{*cellId, column.scrollOffset(), column.lastReadId()};
}

ScrollRestore planScrollRestore(const ScrollRows& rows, const std::optional<TableScrollState>& state) {
    ScrollRestore plan;
    if (!state)
        return plan;
    plan.scrollRow = rows.rowOf(state->cellId);
    if (!plan.scrollRow && rows.count > 0)
        plan.scrollRow = std::max(rows.count - rowsAboveBottom, 0);
    if (plan.scrollRow && (*plan.scrollRow != 0 || !rows.firstRowFromTop) && state->cellOffset != 0)
        plan.offsetBelowRowTop = state->cellOffset;

    const std::optional<int> lastRead = state->lastReadId ? rows.rowOf(*state->lastReadId) : std::nullopt;
    if (!lastRead)
        return plan;
    plan.unreadRow = *lastRead;
    plan.detachedBadge = !plan.scrollRow || *lastRead < *plan.scrollRow;
    return plan;
}

ScrollRestore planScrollRestore(const TimelineController& controller, const std::optional<TableScrollState>& state) {
    return planScrollRestore(
        ScrollRows{controller.count(), [&controller](const QString& id) { return controller.row(id); }}, state);
}

} // namespace nuvra::timelines
