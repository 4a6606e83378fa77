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

ScrollRestore planScrollRestore(const TimelineController& controller, const std::optional<TableScrollState>& state) {
    ScrollRestore plan;
    if (!state)
        return plan;
    plan.scrollRow = controller.row(state->cellId);
    if (!plan.scrollRow && controller.count() > 0)
        plan.scrollRow = std::max(controller.count() - rowsAboveBottom, 0);
    if (plan.scrollRow && *plan.scrollRow != 0 && state->cellOffset != 0)
        plan.offsetBelowRowTop = state->cellOffset;

    const std::optional<int> lastRead = state->lastReadId ? controller.row(*state->lastReadId) : std::nullopt;
    if (!lastRead)
        return plan;
    plan.unreadRow = *lastRead;
    plan.detachedBadge = !plan.scrollRow || *lastRead < *plan.scrollRow;
    return plan;
}

} // namespace nuvra::timelines
