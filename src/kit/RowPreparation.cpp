#include "kit/RowPreparation.h"

#include "kit/CellPool.h"
#include "kit/IdleSlice.h"
#include "kit/TableRowGeometry.h"
#include "kit/TableViewCell.h"

#include <QTimer>
#include <algorithm>
#include <utility>

namespace nuvra::kit {

namespace {
constexpr qint64 kUnpaintedFrameNs = 16'666'667; // a frame at 60 Hz, for a table that is not painted
}

// One round of preparation, in the order the rows are wanted: the near rows first, then the rest
// of the band; in each, the rows below the viewport first (the usual direction of reading), then
// those above. While a scroll is on, the near rows are those its next step brings in at its pace (a
// step as long as the last); otherwise the near half of the band.
//
// A step (a row's cell made and measured, that cell shown, or one part of it prepared: its layout,
// a text laid out or painted into its picture) that would not fit in what is left of the frame's
// budget waits for the next frame; so does a step for a row beyond the near ones once the scrolling
// frame has taken its goal (scrollFrameGoalNs), paint included. The first step of a round goes in a
// frame that has spent under half of the budget, so the rows are prepared however much one of them
// costs. A rich row's preparation is thus spread over the frames in steps of a fraction of a
// millisecond, and no frame takes a whole row's at once.
class RowPreparation::Round {
public:
    explicit Round(RowPreparation& preparation);

    // The rows shown ahead in an earlier frame finish their parts first, then the rows measured in
    // an earlier frame are shown, then new rows are made; near rows before far ones in each.
    void finishPendingParts();
    void displayAwaiting();
    void makeNewRows();

    bool isWaiting() const { return waiting_; }
    // A cell was made or shown: the rows are laid out again after the round.
    bool placedCells() const { return placed_; }

private:
    bool isNear(int index) const { return index >= nearFirst_ && index <= nearLast_; }
    bool fits(qint64 estimateNs, int index);
    template <typename Step>
    void timed(qint64& estimateNs, const Step& step);
    // The cell's parts, one a step, while they fit; true once none is left.
    bool prepareParts(int index, TableViewCell& cell);
    void display(int index, TableViewCell& cell);
    std::vector<std::pair<int, QString>> nearFirst(std::vector<std::pair<int, QString>> rows) const;

    RowPreparation& preparation_;
    const TableRowGeometry& geometry_;
    int width_ = 0;
    int bandFirst_ = 0;
    int bandLast_ = -1;
    int nearFirst_ = 0;
    int nearLast_ = -1;
    std::vector<int> order_;
    int steps_ = 0;
    bool waiting_ = false;
    bool placed_ = false;
};

namespace {
void learn(qint64& estimateNs, qint64 cost) {
    estimateNs = estimateNs == 0 ? cost : (3 * estimateNs + cost) / 4;
}
} // namespace

RowPreparation::Round::Round(RowPreparation& preparation)
    : preparation_(preparation), geometry_(preparation.geometry_) {
    const Rows& rows = preparation_.rows_;
    const Rows::View view = rows.preparationView();
    width_ = view.width;
    if (geometry_.isEmpty())
        return;
    bandFirst_ = rows.rowAtViewportY(-view.distance);
    bandLast_ = rows.rowAtViewportY(view.height + view.distance);
    const int reach =
        preparation_.scrollFrameSoFar() > 0 ? std::min(preparation_.scrollStep_, view.distance) : view.distance / 2;
    nearFirst_ = rows.rowAtViewportY(-reach);
    nearLast_ = rows.rowAtViewportY(view.height + reach);
    const int firstVisible = rows.rowAtViewportY(0);
    for (int i = firstVisible; i <= std::min(bandLast_, nearLast_); ++i)
        order_.push_back(i);
    for (int i = firstVisible - 1; i >= std::max(bandFirst_, nearFirst_); --i)
        order_.push_back(i);
    for (int i = std::max(nearLast_ + 1, firstVisible); i <= bandLast_; ++i)
        order_.push_back(i);
    for (int i = std::min(nearFirst_, firstVisible) - 1; i >= bandFirst_; --i)
        order_.push_back(i);
}

bool RowPreparation::Round::fits(qint64 estimateNs, int index) {
    const qint64 spent = preparation_.rowWorkThisFrame();
    // Beyond its first step a round also stays within the pass's share of idle work, which other
    // idle work of the pass may have spent.
    if (steps_ > 0 && !idle_slice::fits(estimateNs)) {
        waiting_ = true;
        return false;
    }
    const bool inGoal = isNear(index) || preparation_.scrollFrameSoFar() + estimateNs <= kScrollFrameGoalNs;
    if ((spent + estimateNs <= kFrameRowBudgetNs && inGoal) || (steps_ == 0 && spent <= kFrameRowBudgetNs / 2))
        return true;
    waiting_ = true;
    return false;
}

template <typename Step>
void RowPreparation::Round::timed(qint64& estimateNs, const Step& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    const qint64 cost = clock.nsecsElapsed();
    preparation_.chargeRowWork(cost);
    learn(estimateNs, cost);
    ++steps_;
}

bool RowPreparation::Round::prepareParts(int index, TableViewCell& cell) {
    for (;;) {
        if (!fits(preparation_.partNs_, index))
            return false;
        QElapsedTimer clock;
        clock.start();
        const bool did = cell.prepareNextPartForDisplay();
        const qint64 cost = clock.nsecsElapsed();
        preparation_.chargeRowWork(cost);
        if (!did)
            return true; // only looked: no step, and no lesson for the estimate
        learn(preparation_.partNs_, cost);
        ++steps_;
    }
}

void RowPreparation::Round::display(int index, TableViewCell& cell) {
    const QString& id = geometry_.idAt(index);
    preparation_.awaitingDisplay_.remove(id);
    // Placed now so it prepares at its size; the layout after the round moves it if rows above it
    // changed.
    timed(preparation_.displayNs_, [&] { preparation_.rows_.placePreparedCell(index, cell, width_); });
    placed_ = true;
    if (!prepareParts(index, cell))
        preparation_.partsPending_.push_back(id);
}

std::vector<std::pair<int, QString>> RowPreparation::Round::nearFirst(std::vector<std::pair<int, QString>> rows) const {
    std::stable_partition(rows.begin(), rows.end(), [&](const auto& p) { return isNear(p.first); });
    return rows;
}

void RowPreparation::Round::finishPendingParts() {
    std::vector<std::pair<int, QString>> pending;
    for (QString& id : std::exchange(preparation_.partsPending_, {}))
        if (const TableViewCell* cell = preparation_.cells_.cellFor(id); cell && cell->isVisible())
            pending.emplace_back(geometry_.indexOf(id), std::move(id));
    for (const auto& [index, id] : nearFirst(std::move(pending)))
        if (!prepareParts(index, *preparation_.cells_.cellFor(id)))
            preparation_.partsPending_.push_back(id);
}

void RowPreparation::Round::displayAwaiting() {
    std::vector<std::pair<int, QString>> awaiting;
    for (const QString& id : std::as_const(preparation_.awaitingDisplay_))
        awaiting.emplace_back(geometry_.indexOf(id), id);
    for (const auto& [index, id] : nearFirst(std::move(awaiting))) {
        TableViewCell* cell = preparation_.cells_.cellFor(id);
        if (!cell || index < 0 || cell->isVisible()) {
            preparation_.awaitingDisplay_.remove(id);
            continue;
        }
        if (fits(preparation_.displayNs_, index))
            display(index, *cell);
    }
}

void RowPreparation::Round::makeNewRows() {
    for (int index : order_) {
        const QString& id = geometry_.idAt(index);
        if (preparation_.cells_.isShown(id))
            continue;
        if (!fits(preparation_.rowPrepareNs_, index))
            continue;
        TableViewCell* cell = nullptr;
        timed(preparation_.rowPrepareNs_, [&] { cell = preparation_.rows_.makeMeasuredCell(index, width_); });
        if (!cell) {
            --steps_; // nothing was made: no layout to do for it
            continue;
        }
        placed_ = true;
        // Until it is shown, the cell waits hidden at its row (see awaitsDisplay).
        preparation_.awaitingDisplay_.insert(id);
        if (fits(preparation_.displayNs_, index))
            display(index, *cell);
    }
}

// ---- the preparation ---------------------------------------------------------------------------

RowPreparation::RowPreparation(Rows& rows, const TableRowGeometry& geometry, CellPool& cells)
    : rows_(rows), geometry_(geometry), cells_(cells) {}

void RowPreparation::prepareAhead() {
    queued_ = false;
    if (!rows_.canPrepareRows())
        return;
    Round round(*this);
    round.finishPendingParts();
    round.displayAwaiting();
    round.makeNewRows();
    if (!round.isWaiting() && !cellsToPrepare_.isEmpty())
        makePreparedCells();
    if (round.isWaiting())
        prepareInNextFrame();
    if (round.placedCells())
        rows_.layOutPreparedRows();
}

void RowPreparation::forget(const QString& rowId) {
    awaitingDisplay_.remove(rowId);
    if (!partsPending_.empty())
        std::erase(partsPending_, rowId);
}

// ---- the frame's budget for rows ---------------------------------------------------------------

void RowPreparation::startNewFrame() {
    frameClock_.start();
    frameRowWorkNs_ = 0;
}

qint64 RowPreparation::rowWorkThisFrame() {
    if (!frameClock_.isValid() || frameClock_.nsecsElapsed() > kUnpaintedFrameNs)
        startNewFrame();
    return frameRowWorkNs_;
}

qint64 RowPreparation::scrollFrameSoFar() const {
    if (!scrollFrame_.isValid())
        return 0;
    const qint64 elapsed = scrollFrame_.nsecsElapsed();
    return elapsed > kUnpaintedFrameNs ? 0 : elapsed; // the scroll has stopped: idle turns, not its frame
}

void RowPreparation::chargeRowWork(qint64 ns) {
    rowWorkThisFrame();
    frameRowWorkNs_ += ns;
    idle_slice::charge(ns);
}

void RowPreparation::scrolled(int dy) {
    if (!scrollFrame_.isValid() || scrollFramePainted_) {
        scrollFrame_.start();
        scrollFramePainted_ = false;
        scrollStep_ = 0;
    }
    scrollStep_ += std::abs(dy);
}

void RowPreparation::framePainted() {
    // A frame is shown: the next one has its budget for rows, and what waited for it goes on.
    startNewFrame();
    scrollFramePainted_ = true;
    if (std::exchange(waitsForFrame_, false))
        queue();
    if (queued_ && !postedByPaint_) {
        postedByPaint_ = true;
        QTimer::singleShot(0, this, [this, ticket = ticket_] {
            postedByPaint_ = false;
            runQueued(ticket);
        });
    }
}

void RowPreparation::queue() {
    if (queued_ || waitsForFrame_)
        return;
    queued_ = true;
    const quint64 ticket = ++ticket_;
    // Idle work, after the paint of this layout: the paint posts it (framePainted), so it runs in
    // the pass right after the paint, every frame of a scroll. Should nothing paint, it runs two
    // posts away: a post made now is handled in the next pass over the posted events, before that
    // pass paints the window (the paint is posted at a lower priority), so it posts itself once
    // more.
    QTimer::singleShot(0, this, [this, ticket] { QTimer::singleShot(0, this, [this, ticket] { runQueued(ticket); }); });
}

void RowPreparation::runQueued(quint64 ticket) {
    // Whichever post comes first runs it; a later one for the same queueing finds it done.
    if (queued_ && ticket == ticket_)
        prepareAhead();
}

void RowPreparation::prepareInNextFrame() {
    if (waitsForFrame_)
        return;
    waitsForFrame_ = true;
    QTimer::singleShot(int(kUnpaintedFrameNs / 1'000'000) + 1, this, [this] {
        if (!waitsForFrame_)
            return; // a paint came first
        waitsForFrame_ = false;
        queue();
    });
}

// ---- cells made before their rows come ---------------------------------------------------------

bool RowPreparation::wantReusableCells(const QString& reuseIdentifier, int count) {
    if (count <= 0 || !cells_.hasFactory(reuseIdentifier)) {
        cellsToPrepare_.remove(reuseIdentifier);
        return false;
    }
    cellsToPrepare_.insert(reuseIdentifier, count);
    return true;
}

void RowPreparation::makePreparedCells() {
    for (auto it = cellsToPrepare_.begin(); it != cellsToPrepare_.end();) {
        if (cells_.countOf(it.key()) >= it.value()) {
            it = cellsToPrepare_.erase(it);
            continue;
        }
        const qint64 spent = rowWorkThisFrame();
        if (spent > 0 && spent + rowPrepareNs_ > kFrameRowBudgetNs) {
            prepareInNextFrame();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        // Made as a dequeued cell is, then kept for the rows to come.
        TableViewCell* cell = cells_.make(it.key());
        if (!cell) {
            it = cellsToPrepare_.erase(it);
            continue;
        }
        cells_.putBack(it.key(), cell);
        chargeRowWork(clock.nsecsElapsed());
    }
}

} // namespace nuvra::kit
