#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <vector>

namespace nuvra::kit {

class CellPool;
class TableRowGeometry;
class TableViewCell;

// A table's rows prepared ahead in idle time, within a budget of each frame: the cells of the rows
// in a band around the viewport are made, measured, shown and their parts prepared (a layout, a
// text laid out or painted into its picture) a step at a time, so rows that come in a batch are
// laid out a few a frame and scrolling into them only moves them. The frame runs from one paint of
// the viewport or its rows to the next; the cells the table's own layout makes count against it.
// The table drives it: it reports paints, scrolls and its own row work, and queues a round after a
// layout that left rows of the band without a cell. Main thread only.
class RowPreparation : public QObject {
    Q_OBJECT
public:
    // The main thread's time for rows in one frame: cells the layout made and measured count
    // against it, and the preparation stops before a row its cost so far says would not fit, going
    // on after the next paint.
    static constexpr qint64 kFrameRowBudgetNs = 3'000'000;
    // A scrolling frame (from the scroll to the preparation after its paint, its layout and paint
    // included) prepares the rows its next step brings in within the budget above, and the rest of
    // the band only while it stays under this, bar the round's first step: the frames stay even,
    // and the rows that come in were mostly prepared in the frames before.
    static constexpr qint64 kScrollFrameGoalNs = 3'500'000;

    // What the preparation asks of the table whose rows it prepares.
    class Rows {
    public:
        struct View {
            int width = 0;
            int height = 0;
            int distance = 0; // how far beyond the viewport's edges rows are prepared
        };
        virtual ~Rows() = default;
        // The table is shown and not laying itself out.
        virtual bool canPrepareRows() const = 0;
        virtual View preparationView() const = 0;
        // The row at `y` pixels below the viewport's top (negative: above it), the first or last
        // beyond the ends; the table has rows.
        virtual int rowAtViewportY(qint64 y) const = 0;
        // The row's cell asked of the data source and measured at `width`; null when none came.
        virtual TableViewCell* makeMeasuredCell(int index, int width) = 0;
        // The row's cell put at its frame at the present scroll, shown unless it waits to be.
        virtual void placePreparedCell(int index, TableViewCell& cell, int width) = 0;
        // Cells were made or shown: the rows are laid out again.
        virtual void layOutPreparedRows() = 0;
    };

    RowPreparation(Rows& rows, const TableRowGeometry& geometry, CellPool& cells);

    // A round of preparation in the next idle turn after the paint of this layout.
    void queue();
    // Idle work is queued or waits for the next frame.
    bool hasIdleWork() const { return queued_ || waitsForFrame_; }

    // The table painted its viewport or a row: a frame is shown.
    void framePainted();
    // The table scrolled by `dy`: a scroll after the last frame's paint begins a frame.
    void scrolled(int dy);
    // Row work the table did itself (its layout's cells) counts against the frame's budget.
    void chargeRowWork(qint64 ns);

    // Cells of that identifier made in idle turns until the reuse pool and the shown rows hold
    // `count` of them; false when none are wanted (no count, no factory).
    bool wantReusableCells(const QString& reuseIdentifier, int count);
    bool wantsCells() const { return !cellsToPrepare_.isEmpty(); }

    // A row made ahead waits hidden until a round shows it, unless it comes into sight first.
    bool awaitsDisplay(const QString& rowId) const {
        return !awaitingDisplay_.isEmpty() && awaitingDisplay_.contains(rowId);
    }
    void displayed(const QString& rowId) { awaitingDisplay_.remove(rowId); }
    // The row's cell went back to the pool: nothing is left to prepare for it.
    void forget(const QString& rowId);

private:
    class Round;

    void prepareAhead();
    // The rows' share of the frame (see frameRowBudgetNs).
    qint64 rowWorkThisFrame();
    // The time of the scrolling frame so far (see scrollFrameGoalNs); 0 when no scroll is on.
    qint64 scrollFrameSoFar() const;
    void startNewFrame();
    // The budget is spent: the preparation goes on after the next paint, or once a frame's time
    // has passed without one.
    void prepareInNextFrame();
    void runQueued(quint64 ticket);
    void makePreparedCells();

    Rows& rows_;
    const TableRowGeometry& geometry_;
    CellPool& cells_;

    bool queued_ = false;
    quint64 ticket_ = 0;         // the latest queueing
    bool postedByPaint_ = false; // a paint has posted the queued round
    bool waitsForFrame_ = false;
    QElapsedTimer frameClock_; // since the last paint of the viewport or a row
    qint64 frameRowWorkNs_ = 0;
    QElapsedTimer scrollFrame_;          // since the first scroll after the last paint
    bool scrollFramePainted_ = false;    // and that frame has been painted
    int scrollStep_ = 0;                 // how far the frame has scrolled
    qint64 rowPrepareNs_ = 0;            // what making and measuring a row's cell ahead has cost lately
    qint64 displayNs_ = 0;               // and what showing it has
    qint64 partNs_ = 0;                  // and what one part of its preparation has
    QSet<QString> awaitingDisplay_;      // rows whose cells were made ahead and wait hidden to be shown
    std::vector<QString> partsPending_;  // rows shown ahead whose cells have parts left to prepare
    QHash<QString, int> cellsToPrepare_; // reuse identifier -> cells wanted ready
};

} // namespace nuvra::kit
