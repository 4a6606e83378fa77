#pragma once

#include "kit/TableViewRowIndex.h"
#include "kit/TableViewTypes.h"
#include "kit/TouchScroller.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace nuvra::kit {

// A table of rows in sections on a scroll area, with the habits of the fastest list views:
// - only visible rows own a cell; cells are dequeued by reuse identifier and recycled;
// - rows size themselves: a row starts at its estimated height and is measured when it first
//   shows; measured heights are cached per (row id, width), and rows are found by binary search
//   over the cumulative heights;
// - the scroll position is kept as an anchor (row id + pixel offset), so rows inserted, deleted
//   or measured above never move the text under the reader's eye;
// - batch updates from index sets (insert, delete, reload, move);
// - the rows prepared ahead in idle time (see prefetchDistance) share a bounded part of each
//   frame with the rows the layout itself had to make, so rows that arrive in a batch are laid
//   out a few a frame.
class FocusRing;
class TableViewHeaderFooterView;

class TableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource);
    void setDelegate(TableViewDelegate* delegate);
    // Asked to get rows ready ahead (see TableViewDataSourcePrefetching); nullptr: none.
    void setPrefetchDataSource(TableViewDataSourcePrefetching* prefetcher) { prefetcher_ = prefetcher; }
    TableViewDataSourcePrefetching* prefetchDataSource() const { return prefetcher_; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    TableViewDelegate* delegate() const { return delegate_; }

    using CellFactory = std::function<TableViewCell*()>;
    void registerCell(const QString& reuseIdentifier, CellFactory factory);
    // A recycled cell of that identifier (prepareForReuse() already called) or a new one from its
    // factory; nullptr for an identifier never registered.
    TableViewCell* dequeueReusableCell(const QString& reuseIdentifier);

    void setEstimatedRowHeight(int height);
    int estimatedRowHeight() const { return estimatedRowHeight_; }
    // A fixed height for every row; 0 (the default) measures each row's cell.
    void setRowHeight(int height);
    int rowHeight() const { return fixedRowHeight_; }

    // Views above the first and below the last row; the table owns them.
    void setHeaderView(QWidget* view);
    void setFooterView(QWidget* view);
    QWidget* headerView() const { return header_; }
    QWidget* footerView() const { return footer_; }

    // Reads every row again and reconfigures the visible cells; measured heights of rows whose
    // identifiers stay are kept, and so is the anchor row. Asked while the table lays itself out
    // or asks for a cell (a data source told of a change from inside cellForRow), the reload waits
    // for the next turn of the event loop, and no cell is asked for until it has run.
    void reloadData();
    // As reloadData(), the rows read taking `anchor` as the reader's place (a place restored as the
    // rows come, as setAnchor() puts it): the rows laid out are those it shows, not the first ones.
    void reloadData(const TableViewAnchor& anchor);
    // Applies changes the data source already shows (see TableViewUpdates). A batch whose counts
    // do not add up is applied as reloadData().
    void performBatchUpdates(const TableViewUpdates& updates);
    void insertRows(const QList<IndexPath>& paths);
    void deleteRows(const QList<IndexPath>& paths);
    void reloadRows(const QList<IndexPath>& paths);
    void moveRow(IndexPath from, IndexPath to);
    // Forgets every measured height (the text size changed) and measures the visible rows again.
    void invalidateRowHeights();
    // Forgets every measured height and reloads the rows, at the next turn of the event loop and
    // once however often asked before it: for a change the rows' own widgets hear only after the
    // table's owner does (a text size, announced to the screen before its cells), so the rows are
    // filled and measured with what they then show.
    void reloadDataRemeasuredSoon();

    int numberOfSections() const { return int(sectionStarts_.size()); }
    int numberOfRows(int section) const;
    int totalRowCount() const { return int(rows_.size()); }

    std::optional<IndexPath> indexPathAt(const QPoint& viewportPoint) const;
    // The row's frame in viewport coordinates (estimated until it has been measured).
    QRect rectForRow(IndexPath path) const;
    TableViewCell* cellForRow(IndexPath path) const; // visible rows only
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QList<TableViewCell*> visibleCells() const;
    QString identifierForRow(IndexPath path) const;
    std::optional<IndexPath> indexPathForIdentifier(const QString& rowId) const;

    // Puts the row's top `offset` pixels below the viewport's top (as far as the content allows).
    void scrollToRow(IndexPath path, int offset = 0);
    void scrollToTop();
    // Puts the last row's bottom (the footer's, with one) at the viewport's bottom.
    void scrollToBottom();
    // Bottom-anchored (a conversation, newest at the bottom): the table starts scrolled to its
    // bottom and, while it is there, stays there as rows arrive or grow; scrolled up, it keeps the
    // reader's row in place as any table does, so older rows loaded above move nothing shown.
    void setBottomAnchored(bool anchored);
    bool isBottomAnchored() const { return bottomAnchored_; }
    // The viewport shows the end of the content.
    bool isAtBottom() const;
    TableViewAnchor anchor() const { return anchor_; }
    void setAnchor(const TableViewAnchor& anchor);
    int contentHeight() const;
    int contentOffset() const { return scrollY_; }

    std::optional<IndexPath> selectedRow() const;
    // Selects without calling the delegate; none clears the selection.
    void selectRow(std::optional<IndexPath> path);
    std::optional<IndexPath> hoveredRow() const;

    // How far beyond the viewport's edges cells are prepared in idle time (configured, measured and
    // painted into their caches), so scrolling into them only moves them; -1: half the viewport.
    void setPrefetchDistance(int pixels) { prefetchDistance_ = pixels; }
    int prefetchDistance() const;
    // The main thread's time for rows in one frame (from one paint of the viewport or its rows to
    // the next):
    // cells the layout made and measured count against it, and the idle preparation stops before
    // a row its cost so far says would not fit, going on after the next paint.
    static constexpr qint64 frameRowBudgetNs = 3'000'000;
    // A scrolling frame (from the scroll to the preparation after its paint, its layout and paint
    // included) prepares the rows its next step brings in within the budget above, and the rest of
    // the band only while it stays under this, bar the round's first step: the frames stay even,
    // and the rows that come in were mostly prepared in the frames before.
    static constexpr qint64 scrollFrameGoalNs = 3'500'000;
    // Makes cells of that identifier in idle turns, within the frame's budget, until the reuse
    // pool and the shown rows hold `count` of them: a table waiting for its first rows has their
    // cells made and styled before they arrive.
    void prepareReusableCells(const QString& reuseIdentifier, int count);

    // Rows measured since the table was made; lets tests and benchmarks see the cache work.
    int measureCount() const { return measureCount_; }
    // Idle work is queued or waits for the next frame (rows of the band to prepare, cells to make):
    // lets tests wait for the table to settle, however few rows a loaded machine prepares a turn.
    bool hasIdleWork() const { return prefetchQueued_ || prefetchWaitsForFrame_; }

    // Section header and footer views recycled as cells are: a view the delegate dequeues here
    // goes back to its identifier's pool when its band leaves the viewport (other views are
    // deleted then). Registering a factory again drops that identifier's pooled views.
    using HeaderFooterFactory = std::function<TableViewHeaderFooterView*()>;
    void registerHeaderFooterView(const QString& reuseIdentifier, HeaderFooterFactory factory);
    TableViewHeaderFooterView* dequeueReusableHeaderFooterView(const QString& reuseIdentifier);
    int headerFooterPoolSize() const;

    // Section bands (see TableViewDelegate::heightForHeaderInSection), in viewport coordinates;
    // empty for a section without one. The views exist while their band is in sight.
    QRect rectForHeaderInSection(int section) const;
    QRect rectForFooterInSection(int section) const;
    QWidget* headerViewForSection(int section) const { return sectionHeaderViews_.value(section); }
    QWidget* footerViewForSection(int section) const { return sectionFooterViews_.value(section); }

    // Deletes every recycled cell (and pooled section view) and has the visible rows and bands
    // dequeue theirs again: after a change of the cells' layout, so no cell made for the old one
    // is handed out. Registering a factory again for an identifier drops that identifier's
    // recycled cells.
    void flushReusePool();
    int reusePoolSize() const;

    // Rows the data source lets move (canMoveRow) can be dragged, within their section or into
    // another; the drop calls the data source's moveRow, then moves the row here. Held near the
    // viewport's top or bottom edge, the drag scrolls the table, faster the closer to the edge.
    void setReorderingEnabled(bool enabled) { reorderingEnabled_ = enabled; }
    bool isReorderingEnabled() const { return reorderingEnabled_; }
    bool isReordering() const { return reorder_.active; }

    // Keyboard: arrows, Page Up/Down, Home and End select; Return and Enter open the selected
    // row (TableViewDelegate::didSelectRow, as a click does). The row scrolls into view.
    void scrollToRowIfNeeded(IndexPath path);

    // Touch: a finger dragged up or down scrolls the rows, flicks glide on, a drag down past the top
    // is a pull (see TouchScroller); a touch that stays put or is held is the row's click. No touch
    // scrolls while a row is being reordered.
    static constexpr int touchSlop = TouchScroller::touchSlop;
    static constexpr int touchPressDelayMs = TouchScroller::pressDelayMs;
    TouchScroller* touchScroller() const { return scroller_; }
    bool isTouchScrolling() const { return scroller_->isScrolling(); }
    // How far a touch drag pulls the rows down past their top, in pixels; 0 when none does.
    int touchPullDistance() const { return scroller_->pullDistance(); }
    bool isGliding() const { return scroller_->isGliding(); }

signals:
    void scrolled();
    // A touch drag scrolled or pulled the rows.
    void touchDragMoved();
    // The finger that dragged the rows let go, or the touch was cancelled.
    void touchDragEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QString id;
        int height = 0;
        bool measured = false;
    };

    // A row's height before it shows at `width`: the fixed height (the table's or the delegate's),
    // else the height it was measured at for this width, else its estimate.
    void setStartingHeight(Row& row, IndexPath path, int width) const;
    void rebuildRows();
    void reload(const std::optional<TableViewAnchor>& anchor);
    // The reader's place becomes `anchor`, its top exact and the table no longer pinned to its
    // bottom; laid out by the caller.
    void takeAnchor(const TableViewAnchor& anchor);
    // Applies a batch to the rows without reading the rows that stay; false when the batch is not
    // of that kind (see TableViewBatchUpdate.cpp).
    bool applyRowChangesInPlace(const TableViewUpdates& updates);
    void ensureTops() const;
    // Tops of rows from `index` on are stale (a height above them or the rows from there changed).
    void invalidateTopsFrom(int index) const { topsFrom_ = std::min(topsFrom_, std::max(0, index)); }
    int rowIndexAtContentY(qint64 y) const;
    qint64 rowTop(int index) const;
    int flatIndex(IndexPath path) const;
    IndexPath pathForIndex(int index) const;
    // Heights of the header and footer views, read once per width and kept until a view or its
    // size hint changes.
    int headerHeight() const;
    int footerHeight() const;
    void readHeaderAndFooterHeights() const;
    void forgetHeaderAndFooterHeights();
    int viewportWidth() const;
    int estimateFor(IndexPath path) const;
    std::optional<int> cachedHeight(const QString& id, int width) const;
    void storeHeight(const QString& id, int width, int height);
    qint64 anchorContentY() const;
    void anchorAtContentY(qint64 y);
    void relayout();
    // Tells the delegate and the scrolled signal of a scroll the program asked for, when the rows moved.
    void reportProgramScroll(int offsetBefore);
    // Measures row `index` with its cell unless it was measured at this width; true if its height
    // changed.
    bool measureRow(int index, const TableViewCell& cell, int width);
    // Puts the row's cell at its frame for the content scrolled to `contentY`, shown.
    void placeCell(int index, TableViewCell& cell, qint64 contentY, int width);
    TableViewCell* takeCell(int index);
    void recycle(const QString& id);
    void recycleAll();
    void updateHover();
    std::pair<int, int> bandRows() const; // first and last row index within the prefetch band
    void prefetch();
    // The rows' share of the frame (see frameRowBudgetNs).
    qint64 rowWorkThisFrame();
    void chargeRowWork(qint64 ns);
    // The time of the scrolling frame so far (see scrollFrameGoalNs); 0 when no scroll is on.
    qint64 scrollFrameSoFar() const;
    void startNewFrame();
    void framePainted();
    // The budget is spent: the preparation goes on after the next paint, or once a frame's time
    // has passed without one.
    void prefetchInNextFrame();
    void queuePrefetch();
    void runQueuedPrefetch(quint64 ticket);
    void makePreparedCells();
    // A new cell of that identifier from its factory, parented, hidden and polished; null if none.
    TableViewCell* makeCell(const QString& reuseIdentifier);
    // Names the unmeasured rows among `indexes` not named before to the prefetch data source.
    void askToPrefetch(const std::vector<int>& indexes);
    void askToPrefetchNearViewport();
    void setHoveredId(const QString& id);
    // Section bands (TableViewSections.cpp). The delegate is asked again once rows were measured
    // or the viewport's height changed, since a band may be sized by them; true when one changed.
    void readSectionBands();
    bool refreshSectionBands();
    void dropSectionViews();
    // Puts a band view that left sight back in its pool, or deletes it when it is not pooled.
    void releaseSectionView(QWidget* view);
    void placeSectionViews(qint64 contentY, int viewportHeight, int width);
    qint64 sectionHeaderTop(int section) const;
    qint64 sectionFooterTop(int section) const;
    // Keyboard (TableViewKeyboard.cpp): the row index a key moves the selection to, or -1.
    int keyTarget(int key) const;
    int nextSelectableIndex(int from, int step) const;
    // Reordering (TableViewReorder.cpp); each returns true when it took the event.
    bool reorderMouseMove(QMouseEvent* event);
    bool reorderMouseRelease(QMouseEvent* event);
    void cancelReorder();
    // Follows the pointer at `position` (viewport coordinates): the lifted cell, the drop line and
    // the edge scrolling.
    void updateReorder(QPoint position);
    // Where the lifted row would land: a section and its row there, among the rows that stay.
    std::optional<IndexPath> reorderTarget() const;
    qint64 sectionContentTop(int section) const;
    void autoScrollStep();
    // Pixels to scroll per step for a pointer at viewport height `y`: negative up, 0 outside the
    // edge zones.
    int autoScrollSpeed(int y) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    TableViewDataSourcePrefetching* prefetcher_ = nullptr;
    QSet<QString> prefetchAsked_; // row ids named at measuredWidth_
    QHash<QString, CellFactory> factories_;
    QHash<QString, std::vector<TableViewCell*>> reusePool_;
    QHash<QString, TableViewCell*> visible_; // row id -> cell
    QHash<TableViewCell*, QString> cellRow_; // cell -> row id, for visible cells

    std::vector<Row> rows_;
    std::vector<int> sectionStarts_;
    TableViewRowIndex indexOfId_;
    mutable std::vector<qint64> tops_; // tops_[i]: top of row i below the header; tops_[n]: total
    // The first row whose top is stale; past the last row when every top is known.
    mutable int topsFrom_ = 0;
    // Measured heights per row id, for the last few widths the row was measured at.
    QHash<QString, std::vector<std::pair<int, int>>> heightCache_;

    QPointer<QWidget> header_;
    QPointer<QWidget> footer_;
    mutable int headerHeight_ = 0;
    mutable int footerHeight_ = 0;
    mutable int headerFooterWidth_ = -1; // the width they were read at; -1: read them again
    int estimatedRowHeight_ = 44;
    int fixedRowHeight_ = 0;
    int measuredWidth_ = -1;
    int measureCount_ = 0;

    TableViewAnchor anchor_;
    // The anchor was given (scrollToRow, setAnchor) rather than read from the scroll position, or
    // the width changed: its row's top stays where it was put when the row is measured.
    bool anchorTopIsExact_ = false;
    int scrollY_ = 0;
    bool bottomAnchored_ = false;
    // The next layout puts the content's end at the viewport's bottom; a bottom-anchored table keeps
    // this while it is at its bottom.
    bool pinnedToBottom_ = false;
    bool settingScroll_ = false;
    bool inRelayout_ = false;
    bool askingForCell_ = false; // takeCell is in the data source's or the delegate's hands
    bool reloadQueued_ = false;
    std::optional<TableViewAnchor> queuedAnchor_; // the place the queued reload takes, if one was given
    bool prefetchQueued_ = false;
    bool remeasureQueued_ = false;
    quint64 prefetchTicket_ = 0;         // the latest queueing of the prefetch
    bool prefetchPostedByPaint_ = false; // a paint has posted the queued prefetch
    int prefetchDistance_ = -1;
    QElapsedTimer frameClock_; // since the last paint of the viewport or a row
    qint64 frameRowWorkNs_ = 0;
    QElapsedTimer scrollFrame_;         // since the first scroll after the last paint
    bool scrollFramePainted_ = false;   // and that frame has been painted
    int scrollStep_ = 0;                // how far the frame has scrolled
    qint64 rowPrepareNs_ = 0;           // what making and measuring a row's cell ahead has cost lately
    qint64 displayNs_ = 0;              // and what showing it has
    qint64 partNs_ = 0;                 // and what one part of its preparation has (see prefetch)
    QSet<QString> awaitingDisplay_;     // rows whose cells were made ahead and wait hidden to be shown
    std::vector<QString> partsPending_; // rows shown ahead whose cells have parts left to prepare
    bool prefetchWaitsForFrame_ = false;
    QHash<QString, int> cellsToPrepare_; // reuse identifier -> cells wanted ready

    QString selectedId_;
    FocusRing* focusRing_ = nullptr; // the keyboard's place while no row is selected
    QString hoveredId_;
    QString pressedId_;
    QPoint pressPosition_;

    struct SectionBand {
        int header = 0;
        int footer = 0;
    };
    std::vector<SectionBand> askSectionBands() const;
    std::vector<SectionBand> sectionBands_;   // empty when no section has a band
    bool bandsStale_ = false;                 // a row's height changed since the bands were read
    int bandsViewportHeight_ = -1;            // the viewport's height when they were read
    mutable std::vector<qint64> sectionTops_; // top of each section's header band, with tops_
    QHash<int, QPointer<QWidget>> sectionHeaderViews_;
    QHash<int, QPointer<QWidget>> sectionFooterViews_;
    QHash<QString, HeaderFooterFactory> headerFooterFactories_;
    QHash<QString, std::vector<TableViewHeaderFooterView*>> headerFooterPool_;

    struct ReorderDrag {
        bool active = false;
        QString rowId;
        int grabOffset = 0; // the press point's distance below the row's top
        int cellTop = 0;    // where the lifted cell is drawn, in viewport coordinates
        QPointer<TableViewCell> cell;
        QPointer<QWidget> indicator;
        QPoint position;                   // the pointer's last place in the viewport
        bool cellFilledBackground = false; // the lifted cell's own setting, put back at the drop
    };
    TouchScroller* scroller_;
    QTimer autoScrollTimer_;
    bool reorderingEnabled_ = false;
    ReorderDrag reorder_;
};

} // namespace nuvra::kit
