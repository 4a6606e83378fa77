#pragma once

#include <functional>

namespace nuvra::timelines {

// How a timeline screen stages its rows' first delivery. A stored timeline delivers a screen of its
// rows first (TimelineController::firstRowsOnly) and the whole after them: the table shows the first
// rows while the rest is read, and the whole then takes their place without moving the reader. The
// plan is the screen's memory of where it is in that, and says what each reload of its data source
// does to the table. A value: no widget, no store; the screen asks and does.
class FirstDeliveryPlan {
public:
    enum class Step {
        // The first rows would not hold the reader's saved place (it lies further down): shown
        // them, the table would keep the place at their last row. It waits for the whole.
        waitForWhole,
        // The table takes the delivered rows (through the arriving texts' layout, where there is one).
        showRows,
        // The whole has come before the window's first frame, which shows the first rows the
        // whole does not change: the table keeps them until that frame is up (takeHeldWhole()).
        holdWholeForFirstFrame,
        // The whole takes the place of the first rows the table shows, at the reader's place as it
        // is now.
        showWholeInPlace,
    };

    struct Reload {
        bool firstRowsOnly = false; // the data source holds its first rows only
        bool initial = false;       // a reload of everything, not one that follows a change
        // Asked of first rows that are not shown yet: whether they hold the reader's saved place
        // (the top of the timeline, and the last-read row if there is one).
        std::function<bool()> savedPlaceIsAmongFirstRows;
        // Asked of the whole that follows shown first rows: whether the window's first frame is
        // still to come.
        std::function<bool()> firstFrameToCome;
    };

    // What the table does with the data source's rows as they are now.
    Step reload(const Reload& reload);
    // The window's first frame is up, or a change of the whole has come: whether the whole held
    // for that frame is to be shown now (once).
    bool takeHeldWhole();

    // The table takes the data source's rows from now on; before, it shows none (reading them would
    // evaluate the stored timeline once more than its delivery does).
    void rowsGiven() { rowsGiven_ = true; }
    bool rowsAreGiven() const { return rowsGiven_; }
    // The first delivery's rows (or its empty state) are being shown: true once.
    bool showFirstDelivery();
    bool firstDeliveryShown() const { return firstDeliveryShown_; }

    // A reload waits for the arriving rows' texts to be laid out; reloads that come meanwhile fold
    // into it. What it is let go with says whether any of them was initial.
    void awaitTexts(bool initial) { awaitedReloadIsInitial_ = initial; }
    void foldIntoAwaitedReload(bool initial) { awaitedReloadIsInitial_ = awaitedReloadIsInitial_ || initial; }
    bool takeAwaitedReload();

    bool showsFirstRowsOnly() const { return shown_ == Shown::firstRows; }
    bool holdsWholeForFirstFrame() const { return shown_ == Shown::firstRowsWithWholeHeld; }

private:
    enum class Shown { rows, firstRows, firstRowsWithWholeHeld };

    Shown shown_ = Shown::rows;
    bool rowsGiven_ = false;
    bool firstDeliveryShown_ = false;
    bool awaitedReloadIsInitial_ = false;
};

} // namespace nuvra::timelines
