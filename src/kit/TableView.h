#pragma once

#include "kit/CellPool.h"
#include "kit/ReorderDrag.h"
#include "kit/RowPreparation.h"
#include "kit/TableRowGeometry.h"
#include "kit/TableViewTypes.h"
#include "kit/TouchScroller.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <optional>
#include <utility>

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
// It coordinates the objects that keep its state: the rows' geometry (TableRowGeometry), the cells
// (CellPool), the preparation ahead (RowPreparation), the reorder drag and the touch scroller.
class FocusRing;
class TableViewHeaderFooterView;

class TableView : public QAbstractScrollArea,
                  private TableRowGeometry::Sizing,
                  private RowPreparation::Rows,
                  private ReorderDrag::Host {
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

    using CellFactory = CellPool::CellFactory;
    void registerCell(const QString& reuseIdentifier, CellFactory factory);
    // A recycled cell of that identifier (prepareForReuse() already called) or a new one from its
    // factory; nullptr for an identifier never registered.
    TableViewCell* dequeueReusableCell(const QString& reuseIdentifier);

    void setEstimatedRowHeight(int height);
    int estimatedRowHeight() const { return geometry_.estimatedRowHeight(); }
    // A fixed height for every row; 0 (the default) measures each row's cell.
    void setRowHeight(int height);
    int rowHeight() const { return geometry_.fixedRowHeight(); }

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

    int numberOfSections() const { return geometry_.numberOfSections(); }
    int numberOfRows(int section) const { return geometry_.numberOfRows(section); }
    int totalRowCount() const { return geometry_.rowCount(); }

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
    // The main thread's time for rows in one frame, and a scrolling frame's goal (see
    // RowPreparation).
    static constexpr qint64 kFrameRowBudgetNs = RowPreparation::kFrameRowBudgetNs;
    static constexpr qint64 kScrollFrameGoalNs = RowPreparation::kScrollFrameGoalNs;
    // Makes cells of that identifier in idle turns, within the frame's budget, until the reuse
    // pool and the shown rows hold `count` of them: a table waiting for its first rows has their
    // cells made and styled before they arrive.
    void prepareReusableCells(const QString& reuseIdentifier, int count);

    // Rows measured since the table was made; lets tests and benchmarks see the cache work.
    int measureCount() const { return measureCount_; }
    // Idle work is queued or waits for the next frame (rows of the band to prepare, cells to make):
    // lets tests wait for the table to settle, however few rows a loaded machine prepares a turn.
    bool hasIdleWork() const { return preparation_.hasIdleWork(); }

    // Section header and footer views recycled as cells are: a view the delegate dequeues here
    // goes back to its identifier's pool when its band leaves the viewport (other views are
    // deleted then). Registering a factory again drops that identifier's pooled views.
    using HeaderFooterFactory = CellPool::HeaderFooterFactory;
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
    void setReorderingEnabled(bool enabled) { reorder_->setEnabled(enabled); }
    bool isReorderingEnabled() const { return reorder_->isEnabled(); }
    bool isReordering() const { return reorder_->isActive(); }

    // Keyboard: arrows, Page Up/Down, Home and End select; Return and Enter open the selected
    // row (TableViewDelegate::didSelectRow, as a click does). The row scrolls into view.
    void scrollToRowIfNeeded(IndexPath path);

    // Touch: a finger dragged up or down scrolls the rows, flicks glide on, a drag down past the top
    // is a pull (see TouchScroller); a touch that stays put or is held is the row's click. No touch
    // scrolls while a row is being reordered.
    static constexpr int kTouchSlop = TouchScroller::kTouchSlop;
    static constexpr int kTouchPressDelayMs = TouchScroller::kPressDelayMs;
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
    using Row = TableRowGeometry::Row;

    void rebuildRows();
    void reload(const std::optional<TableViewAnchor>& anchor);
    // The reader's place becomes `anchor`, its top exact and the table no longer pinned to its
    // bottom; laid out by the caller.
    void takeAnchor(const TableViewAnchor& anchor);
    // Applies a batch to the rows without reading the rows that stay; false when the batch is not
    // of that kind (see TableViewBatchUpdate.cpp).
    bool applyRowChangesInPlace(const TableViewUpdates& updates);
    int rowIndexAtContentY(qint64 y) const { return geometry_.rowIndexAtContentY(y); }
    qint64 rowTop(int index) const { return geometry_.rowTop(index); }
    int flatIndex(IndexPath path) const { return geometry_.flatIndex(path); }
    IndexPath pathForIndex(int index) const { return geometry_.pathForIndex(index); }
    // Heights of the header and footer views, read once per width and kept until a view or its
    // size hint changes.
    int headerHeight() const { return header_ ? geometry_.headerHeight(viewportWidth()) : 0; }
    int footerHeight() const { return footer_ ? geometry_.footerHeight(viewportWidth()) : 0; }
    int viewportWidth() const;
    qint64 anchorContentY() const;
    void anchorAtContentY(qint64 y);
    void relayout();
    // Tells the delegate and the scrolled signal of a scroll.
    void reportScrolled();
    // Tells them of a scroll the program asked for, when the rows moved.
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
    std::pair<int, int> bandRows() const; // first and last row index within the preparation band
    // Names the unmeasured rows among `indexes` not named before to the prefetch data source.
    void askToPrefetch(const std::vector<int>& indexes);
    void askToPrefetchNearViewport();
    void setHoveredId(const QString& id);
    // Section bands (TableViewSections.cpp).
    void dropSectionViews();
    void placeSectionViews(qint64 contentY, int viewportHeight, int width);
    // Keyboard (TableViewKeyboard.cpp): the row index a key moves the selection to, or -1.
    int keyTarget(int key) const;
    int nextSelectableIndex(int from, int step) const;

    // What the geometry asks (TableRowGeometry::Sizing).
    int fixedHeight(IndexPath path) const override;
    int estimatedHeight(IndexPath path) const override;
    std::pair<int, int> headerAndFooterHeights(int width) const override;
    // The delegate's section bands; asked again once rows were measured, the width changed or the
    // viewport's height did, since a band may be sized by them (TableViewSections.cpp).
    std::vector<TableRowGeometry::SectionBand> askSectionBands() const override;
    // What the preparation ahead asks (RowPreparation::Rows).
    bool canPrepareRows() const override;
    View preparationView() const override;
    int rowAtViewportY(qint64 y) const override;
    TableViewCell* makeMeasuredCell(int index, int width) override;
    void placePreparedCell(int index, TableViewCell& cell, int width) override;
    void layOutPreparedRows() override;
    // What the reorder drag asks (ReorderDrag::Host).
    qint64 sectionViewportTop(int section) const override;
    int sectionHeaderBandHeight(int section) const override;
    void autoScrollBy(int pixels) override;
    void reportAutoScroll() override;
    void layOutRows() override;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    TableViewDataSourcePrefetching* prefetcher_ = nullptr;
    QSet<QString> prefetchAsked_; // row ids named at measuredWidth_
    TableRowGeometry geometry_;
    CellPool cells_;
    RowPreparation preparation_;

    QPointer<QWidget> header_;
    QPointer<QWidget> footer_;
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
    bool remeasureQueued_ = false;
    int prefetchDistance_ = -1;

    QString selectedId_;
    FocusRing* focusRing_ = nullptr; // the keyboard's place while no row is selected
    QString hoveredId_;
    QString pressedId_;
    QPoint pressPosition_;

    QHash<int, QPointer<QWidget>> sectionHeaderViews_;
    QHash<int, QPointer<QWidget>> sectionFooterViews_;

    TouchScroller* scroller_;
    ReorderDrag* reorder_;
};

} // namespace nuvra::kit
