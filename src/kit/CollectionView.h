#pragma once

#include "kit/CollectionViewLayout.h"
#include "kit/CollectionViewTypes.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nuvra::kit {

// Items in sections on a scroll area, placed by a layout object (a grid, a waterfall). As in
// TableView, only items in the viewport or a band around it own a cell; cells are dequeued by
// reuse identifier and recycled. The layout is prepared once per invalidation and then only
// queried, so scrolling asks it for the elements of a rectangle and moves widgets. The content
// scrolls along the layout's scroll direction: down, or sideways for a strip (the wheel's vertical
// turns then scroll it sideways too). A finger drags and flicks it along that direction
// (TouchScroller).
class FocusRing;
class TouchScroller;

class CollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The view owns its layout.
    explicit CollectionView(std::unique_ptr<CollectionViewLayout> layout, QWidget* parent = nullptr);
    ~CollectionView() override;

    void setDataSource(CollectionViewDataSource* dataSource);
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }
    CollectionViewDataSource* dataSource() const { return dataSource_; }
    CollectionViewDelegate* delegate() const { return delegate_; }
    CollectionViewLayout* collectionViewLayout() const { return layout_.get(); }
    void setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout);

    using CellFactory = std::function<CollectionViewCell*()>;
    // Registering again for an identifier drops its recycled cells (their layout changed).
    void registerCell(const QString& reuseIdentifier, CellFactory factory);
    CollectionViewCell* dequeueReusableCell(const QString& reuseIdentifier);
    // Deletes every recycled cell; visible items dequeue theirs again.
    void flushReusePool();

    // Reads the counts again, prepares the layout and reconfigures the visible items; the scroll
    // position stays (as far as the new content allows).
    void reloadData();
    // Applies changes the data source already shows without reading the items again: cells of
    // items that stay keep their widgets and follow their items, the selection follows its item,
    // deleted and reloaded items' cells go back to the pool. The layout is prepared again. A batch
    // whose counts do not add up (or that changes the number of sections) is applied as
    // reloadData().
    void performBatchUpdates(const CollectionViewUpdates& updates);
    void insertItems(const QList<IndexPath>& paths);
    void deleteItems(const QList<IndexPath>& paths);
    void reloadItems(const QList<IndexPath>& paths);

    // Called by the layout; the next layout pass prepares it again.
    void layoutInvalidated();

    int numberOfSections() const { return int(itemCounts_.size()); }
    int numberOfItems(int section) const;

    QRect bounds() const; // the viewport at the scroll position, in content coordinates, as last laid out
    QSize contentSize() const;
    QPoint contentOffset() const { return scroll_; }
    void setContentOffset(QPoint offset);
    // Puts the item at the start of the viewport (its top, or its left edge for a strip), as far as
    // the content allows.
    void scrollToItem(IndexPath path);
    TouchScroller* touchScroller() const { return scroller_; }

    std::optional<IndexPath> indexPathForItemAt(const QPoint& viewportPoint) const;
    CollectionViewCell* cellForItem(IndexPath path) const; // items with a cell only
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    QList<IndexPath> indexPathsForVisibleItems() const;
    QList<CollectionViewCell*> visibleCells() const;
    // The item's frame in viewport coordinates.
    QRect rectForItem(IndexPath path) const;
    QWidget* supplementaryView(const QString& kind, IndexPath path) const;

    std::optional<IndexPath> selectedItem() const { return selected_; }
    // Selects without calling the delegate; none clears the selection.
    void selectItem(std::optional<IndexPath> path);
    // Keyboard: Left and Right select the item before or after in item order, Up and Down the
    // nearest item above or below (the same column where there is one), Home and End the first
    // and last; Return and Enter open the selected item (CollectionViewDelegate::didSelectItem, as
    // a click does). The item scrolls into view.
    void scrollToItemIfNeeded(IndexPath path);

    // How far beyond the viewport's edges tiles are kept; -1: half the viewport.
    void setPrefetchDistance(int pixels) { prefetchDistance_ = pixels; }
    int cellsMade() const { return cellsMade_; }
    int prepareCount() const { return prepareCount_; }

signals:
    void scrolled();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Where each item that stays goes in a batch (old path to new path), or nothing when the batch
    // does not fit the counts (CollectionViewBatchUpdate.cpp).
    std::optional<std::map<IndexPath, IndexPath>> itemMoves(const CollectionViewUpdates& updates) const;
    // Keyboard (CollectionViewKeyboard.cpp): the item a key selects, or none.
    std::optional<IndexPath> keyTarget(int key);
    std::optional<IndexPath> nextSelectableItem(std::optional<IndexPath> from, int step) const;
    std::optional<IndexPath> itemBeside(IndexPath from, bool below);
    bool canSelect(IndexPath path) const;
    void readCounts();
    void followScrollDirection();
    void prepareIfNeeded();
    void relayout();
    void recycle(IndexPath path);
    void recycleAll();
    void dropSupplementaryViews();

    std::unique_ptr<CollectionViewLayout> layout_;
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    QHash<QString, CellFactory> factories_;
    QHash<QString, std::vector<CollectionViewCell*>> reusePool_;
    std::map<IndexPath, CollectionViewCell*> visible_;
    std::map<std::pair<QString, IndexPath>, QPointer<QWidget>> supplementary_;
    std::vector<int> itemCounts_;
    bool layoutDirty_ = true;
    bool inRelayout_ = false;
    bool settingScroll_ = false;
    QPoint scroll_;
    TouchScroller* scroller_ = nullptr;
    QSize boundsSize_; // the viewport's size at the last layout pass
    int prefetchDistance_ = -1;
    int cellsMade_ = 0;
    int prepareCount_ = 0;
    std::optional<IndexPath> selected_;
    FocusRing* focusRing_ = nullptr; // the keyboard's place while no item is selected
    std::optional<IndexPath> pressed_;
};

} // namespace nuvra::kit
