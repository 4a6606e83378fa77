/*
 * Keeps a timeline table's scroll position across closing and reopening. On saving, places gather
 * in a main-thread list that a zero-delay timer, or the application's quitting, empties into the
 * store in one write. On restoring, the values read back from the column are turned into a plan of
 * row, offset and unread badge, which the view carries out itself.
 */
#include "timelines/TableScrollState.h"

#include "platform/MainThread.h"
#include "store/Realm.h"
#include "timelines/TimelineController.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace nuvra::timelines {

namespace {

constexpr int kRowsAboveBottom = 10;

struct PendingPlace {
    model::Column column;
    TableScrollState state;
};

std::vector<PendingPlace>& pendingPlaces() {
    static std::vector<PendingPlace> places;
    return places;
}

void writePendingPlaces() {
    // The list is emptied before the write begins, so a place handed over from now on finds it
    // empty and starts a timer of its own.
    std::vector<PendingPlace> places = std::exchange(pendingPlaces(), {});
    if (places.empty())
        return;
    if (const store::RealmRef realm = store::Realm::openDefault())
        realm->safeWrite([&] {
            // Places are written in the order they came: for a column handed over twice, the later
            // scroll id and offset win.
            for (PendingPlace& place : places)
                if (place.column.object().isValid())
                    writeScrollState(place.column, place.state);
        });
}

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
    // Ids are compared as numbers, because as text "999" would rank above "1000". An incoming id
    // that is no number never replaces a stored one, and equal ids keep the stored one.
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

void writeScrollStateOnNextTurn(const model::Column& column, const TableScrollState& state) {
    platform::assertMainThread("writeScrollStateOnNextTurn");
    // Quitting closes the windows and then ends the loop: no next turn comes, so what is still
    // waiting is written as the application quits.
    static const bool kFlushedOnQuit = [] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &writePendingPlaces);
        return true;
    }();
    (void)kFlushedOnQuit;
    // Only the first place of a batch starts the timer, so this test has to come before the push.
    if (pendingPlaces().empty())
        QTimer::singleShot(0, QCoreApplication::instance(), &writePendingPlaces);
    pendingPlaces().push_back({column, state});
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
    // With 25 rows this gives row 15; with 4 rows the difference is negative and row 0 is taken.
    if (!plan.scrollRow && rows.count > 0)
        plan.scrollRow = std::max(rows.count - kRowsAboveBottom, 0);
    if (plan.scrollRow && (*plan.scrollRow != 0 || !rows.firstRowFromTop) && state->cellOffset != 0)
        plan.offsetBelowRowTop = state->cellOffset;

    const std::optional<int> lastRead = state->lastReadId ? rows.rowOf(*state->lastReadId) : std::nullopt;
    if (!lastRead)
        return plan;
    plan.unreadRow = *lastRead;
    // With row 8 shown, a last-read row 3 detaches the badge; row 8 itself or row 12 leaves it
    // attached.
    plan.detachedBadge = !plan.scrollRow || *lastRead < *plan.scrollRow;
    return plan;
}

ScrollRestore planScrollRestore(const TimelineController& controller, const std::optional<TableScrollState>& state) {
    return planScrollRestore(
        ScrollRows{controller.count(), [&controller](const QString& id) { return controller.row(id); }}, state);
}

} // namespace nuvra::timelines
