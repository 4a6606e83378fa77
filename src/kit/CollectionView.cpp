/*
 * Turns a layout's frames into a small set of live widgets, with relayout() as the pass that
 * places them. Scrolling, resizing, showing, reloading and changing the layout update some state
 * and then call it. It clamps the offset, asks the layout for the elements near the viewport,
 * recycles cells that left and gets missing ones from the data source. Frames are in content
 * coordinates until scroll_ is taken off. scroll_ is set first and the scroll bars follow it,
 * except when the user moves a bar. While the view is hidden, changes wait for the next show.
 */
#include "kit/CollectionView.h"

#include "platform/LogCategories.h"
#include "kit/CollectionViewCell.h"
#include "kit/AccessibleFactories.h"
#include "kit/FocusRing.h"
#include "kit/ScrollIndicatorStyle.h"
#include "kit/TouchScroller.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>
#include <cmath>

namespace nuvra::kit {

namespace {
QRect pixelFrame(const QRectF& frame) {
    return QRect(QPoint(int(std::floor(frame.left())), int(std::floor(frame.top()))),
                 QSize(int(std::floor(frame.width())), int(std::floor(frame.height()))));
}
} // namespace

CollectionView::CollectionView(std::unique_ptr<CollectionViewLayout> layout, QWidget* parent)
    : QAbstractScrollArea(parent) {
    installAccessibleFactories();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The ring's condition reads selected_, so code that changes the selection calls refresh()
    // afterwards.
    focusRing_ = FocusRing::attach(this, [this] { return !selected_; });
    focusRing_->setRadius(4);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        bar->setSingleStep(20);
        bar->setStyle(ScrollIndicatorStyle::shared());
    }
    viewport()->setAutoFillBackground(true);
    scroller_ = new TouchScroller(this);
    // Comes last because it reaches followScrollDirection(), which uses scroller_. The layout is
    // not prepared yet, as relayout() does nothing until the view is visible.
    setCollectionViewLayout(std::move(layout));
}

// The layout is destroyed as a member after this body has run, so its pointer back is cleared
// while the view is still whole.
CollectionView::~CollectionView() {
    if (layout_)
        layout_->collectionView_ = nullptr;
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void CollectionView::setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout) {
    if (layout_)
        layout_->collectionView_ = nullptr;
    layout_ = std::move(layout);
    if (layout_)
        layout_->collectionView_ = this;
    // Section views were asked for by the old layout's kinds and paths, so they go. Cells stay,
    // and the next pass moves those whose items are still in the area.
    dropSupplementaryViews();
    layoutInvalidated();
}

void CollectionView::registerCell(const QString& reuseIdentifier, CellFactory factory) {
    const bool replacing = factories_.contains(reuseIdentifier);
    factories_.insert(reuseIdentifier, std::move(factory));
    if (replacing)
        for (CollectionViewCell* cell : reusePool_.take(reuseIdentifier))
            delete cell;
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& reuseIdentifier) {
    auto pool = reusePool_.find(reuseIdentifier);
    if (pool != reusePool_.end() && !pool->empty()) {
        CollectionViewCell* cell = pool->back();
        pool->pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = factories_.constFind(reuseIdentifier);
    if (factory == factories_.constEnd()) {
        qCWarning(lcPlatform) << "CollectionView: no cell registered for" << reuseIdentifier;
        return nullptr;
    }
    CollectionViewCell* cell = (*factory)();
    if (!cell)
        return nullptr;
    ++cellsMade_;
    cell->setParent(viewport());
    cell->hide();
    return cell;
}

void CollectionView::flushReusePool() {
    // Visible cells join the pool first, so they are deleted with the rest and relayout() has to
    // ask the data source for new ones.
    recycleAll();
    for (auto& pool : reusePool_)
        for (CollectionViewCell* cell : pool)
            delete cell;
    reusePool_.clear();
    relayout();
}

void CollectionView::readCounts() {
    itemCounts_.clear();
    if (!dataSource_)
        return;
    const int sections = std::max(0, dataSource_->numberOfSections(*this));
    for (int section = 0; section < sections; ++section)
        itemCounts_.push_back(std::max(0, dataSource_->numberOfItems(*this, section)));
}

int CollectionView::numberOfItems(int section) const {
    // A section out of range counts as empty, so a stale path fails the row checks made against
    // this number.
    return section >= 0 && section < int(itemCounts_.size()) ? itemCounts_[size_t(section)] : 0;
}

void CollectionView::reloadData() {
    recycleAll();
    dropSupplementaryViews();
    readCounts();
    // The selection is kept by position, not by item. With 5 items left in the section, row 4
    // stays selected and row 7 is cleared.
    if (selected_ && selected_->row >= numberOfItems(selected_->section))
        selected_.reset();
    focusRing_->refresh();
    layoutInvalidated();
}

// The direction is settled first, since a change of it resets the offset the pass starts from. If
// a pass is already running, relayout() returns at once and the dirty flag waits for the next one.
void CollectionView::layoutInvalidated() {
    followScrollDirection();
    layoutDirty_ = true;
    relayout();
}

void CollectionView::followScrollDirection() {
    // A strip shows no scroll bar: one would take a fixed band off its height, and its tiles would be
    // laid out again as it came and went. The wheel, the keys and a finger scroll it.
    const Qt::Orientation direction = layout_ ? layout_->scrollDirection() : Qt::Vertical;
    if (direction == scroller_->orientation())
        return;
    const bool sideways = direction == Qt::Horizontal;
    setVerticalScrollBarPolicy(sideways ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scroller_->setOrientation(direction);
    // An offset along the old axis means nothing on the new one, so the content starts from its
    // beginning. An unchanged direction returned above and keeps its place.
    scroll_ = {};
}

void CollectionView::prepareIfNeeded() {
    if (!layoutDirty_ || !layout_)
        return;
    // Cleared before the call, so an invalidation raised from within prepareLayout() is not lost.
    layoutDirty_ = false;
    ++prepareCount_;
    layout_->prepareLayout();
}

QRect CollectionView::bounds() const {
    return QRect(scroll_, boundsSize_);
}

QSize CollectionView::contentSize() const {
    if (!layout_)
        return {};
    const QSizeF size = layout_->collectionViewContentSize();
    // Rounded up, unlike the frames, so a fraction at the end can still be scrolled to: 300.2
    // becomes 301.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void CollectionView::setContentOffset(QPoint offset) {
    // Only the lower limit is applied here; relayout() applies the upper one once the layout is
    // prepared and the content size known. Since that pass moves the bars under settingScroll_,
    // the delegate's didScroll() and the scrolled() signal stay quiet.
    scroll_ = QPoint(std::max(0, offset.x()), std::max(0, offset.y()));
    relayout();
}

void CollectionView::scrollToItem(IndexPath path) {
    // The frame asked for below must come from the current layout, and an invalidation may still
    // be pending if the view is hidden.
    prepareIfNeeded();
    if (!layout_)
        return;
    if (const auto attributes = layout_->layoutAttributesForItemAtIndexPath(path)) {
        const QPoint start = pixelFrame(attributes->frame).topLeft();
        setContentOffset(layout_->scrollDirection() == Qt::Vertical ? QPoint(0, start.y()) : QPoint(start.x(), 0));
    }
}

// Places everything in a fixed order: offset, supplementary views, leaving cells, arriving cells,
// scroll bars. Data source and delegate are called from the middle of it, and inRelayout_ makes a
// pass they trigger return at once instead of changing visible_ under the loops.
void CollectionView::relayout() {
    if (inRelayout_ || !isVisible() || !layout_)
        return;
    inRelayout_ = true;
    // Set before the layout is prepared, so bounds() already gives it the current size.
    boundsSize_ = viewport()->size();
    prepareIfNeeded();
    const int viewportHeight = viewport()->height();
    const int viewportWidth = viewport()->width();
    const QSize content = contentSize();
    const int maxX = std::max(0, content.width() - viewportWidth);
    const int maxY = std::max(0, content.height() - viewportHeight);
    scroll_ = QPoint(std::clamp(scroll_.x(), 0, maxX), std::clamp(scroll_.y(), 0, maxY));

    // The band reaches ahead along the scroll direction only.
    const bool sideways = layout_->scrollDirection() == Qt::Horizontal;
    // A negative distance means half the viewport. At offset 1000 in a viewport 600 high the band
    // is 300, and the area runs from 700 to 1900. A distance of 0 keeps just the viewport.
    const int band = prefetchDistance_ >= 0 ? prefetchDistance_ : (sideways ? viewportWidth : viewportHeight) / 2;
    const QRectF area = sideways ? QRectF(scroll_.x() - band, 0, viewportWidth + 2 * band, viewportHeight)
                                 : QRectF(0, scroll_.y() - band, viewportWidth, viewportHeight + 2 * band);
    const QList<CollectionViewLayoutAttributes> elements = layout_->layoutAttributesForElementsInRect(area);

    std::vector<std::pair<IndexPath, QRect>> items;
    QSet<std::pair<QString, IndexPath>> supplementaryShown;
    std::vector<std::pair<QString, IndexPath>> newSupplementary;
    for (const CollectionViewLayoutAttributes& element : elements) {
        const QRect frame = pixelFrame(element.frame).translated(-scroll_);
        if (element.category == CollectionViewLayoutAttributes::Category::Cell) {
            // The layout may name items past the counts last read; those are dropped, so the data
            // source is not asked for them.
            if (element.indexPath.row < numberOfItems(element.indexPath.section))
                items.emplace_back(element.indexPath, frame);
            continue;
        }
        const std::pair key{element.representedElementKind, element.indexPath};
        supplementaryShown.insert(key);
        auto found = supplementary_.find(key);
        if (found == supplementary_.end() && dataSource_) {
            QWidget* view = dataSource_->viewForSupplementaryElement(*this, key.first, key.second);
            if (view)
                view->setParent(viewport());
            // A null answer is stored as well, so the data source is not asked again on each
            // scroll step while the element stays in the area.
            found = supplementary_.emplace(key, view).first;
        }
        if (found != supplementary_.end() && found->second) {
            found->second->setGeometry(frame);
            found->second->show();
        }
    }
    for (auto it = supplementary_.begin(); it != supplementary_.end();) {
        if (supplementaryShown.contains(it->first)) {
            ++it;
        } else {
            // Supplementary views are not pooled: one that left the area is deleted and asked for
            // afresh when it returns.
            delete it->second.data();
            it = supplementary_.erase(it);
        }
    }

    // Cells of items that left the area go back to the pool before new ones are dequeued.
    QSet<IndexPath> shown;
    for (const auto& [path, frame] : items)
        shown.insert(path);
    // The paths are gathered first because recycle() erases from visible_, which would invalidate
    // the iterator of a loop over it.
    std::vector<IndexPath> going;
    for (const auto& [path, cell] : visible_)
        if (!shown.contains(path))
            going.push_back(path);
    for (const IndexPath& path : going)
        recycle(path);
    for (const auto& [path, frame] : items) {
        CollectionViewCell* cell = nullptr;
        if (const auto found = visible_.find(path); found != visible_.end()) {
            cell = found->second;
        } else if (dataSource_) {
            cell = dataSource_->cellForItem(*this, path);
            if (!cell)
                continue;
            if (cell->parentWidget() != viewport())
                cell->setParent(viewport());
            // Entered before the delegate is told, so cellForItem() finds the cell from within
            // willDisplayCell(). An item that already had a cell skips this branch and is merely
            // moved.
            visible_.emplace(path, cell);
            cell->setSelected(selected_ == path);
            if (delegate_)
                delegate_->willDisplayCell(*this, cell, path);
        }
        if (!cell)
            continue;
        if (cell->geometry() != frame)
            cell->setGeometry(frame);
        if (!cell->isVisible())
            cell->show();
    }

    // Changing a range or value makes the bars call scrollContentsBy(), which would read scroll_
    // back from bars that are only partly updated. The flag turns those calls away.
    settingScroll_ = true;
    verticalScrollBar()->setRange(0, maxY);
    verticalScrollBar()->setPageStep(viewportHeight);
    verticalScrollBar()->setValue(scroll_.y());
    horizontalScrollBar()->setRange(0, maxX);
    horizontalScrollBar()->setPageStep(viewportWidth);
    horizontalScrollBar()->setValue(scroll_.x());
    settingScroll_ = false;
    inRelayout_ = false;
}

// The path is taken by value because recycleAll() passes the key of the very entry erased here.
// The cell leaves visible_ before the delegate hears of it, and enters the pool afterwards, so it
// cannot be dequeued again during that call.
void CollectionView::recycle(IndexPath path) {
    const auto found = visible_.find(path);
    if (found == visible_.end())
        return;
    CollectionViewCell* cell = found->second;
    visible_.erase(found);
    cell->hide();
    cell->setSelected(false);
    if (delegate_)
        delegate_->didEndDisplayingCell(*this, cell);
    reusePool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::recycleAll() {
    while (!visible_.empty())
        recycle(visible_.begin()->first);
}

void CollectionView::dropSupplementaryViews() {
    for (auto& [key, view] : supplementary_)
        delete view.data();
    supplementary_.clear();
}

std::optional<IndexPath> CollectionView::indexPathForItemAt(const QPoint& viewportPoint) const {
    // With an invalidation pending, the layout's frames may not match what is on screen, so no
    // item is reported.
    if (!layout_ || layoutDirty_)
        return std::nullopt;
    // At scroll offset (0, 300) the viewport point (10, 20) is content point (10, 320). The
    // one-pixel probe may also bring up neighbours, so each frame is tested against the exact
    // point.
    const QPointF point = QPointF(viewportPoint + scroll_);
    const QRectF probe(point, QSizeF(1, 1));
    for (const CollectionViewLayoutAttributes& element : layout_->layoutAttributesForElementsInRect(probe))
        if (element.category == CollectionViewLayoutAttributes::Category::Cell && element.frame.contains(point))
            return element.indexPath;
    return std::nullopt;
}

CollectionViewCell* CollectionView::cellForItem(IndexPath path) const {
    const auto found = visible_.find(path);
    return found == visible_.end() ? nullptr : found->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    for (const auto& [path, shown] : visible_)
        if (shown == cell)
            return path;
    return std::nullopt;
}

QRect CollectionView::rectForItem(IndexPath path) const {
    if (!layout_)
        return {};
    const auto attributes = layout_->layoutAttributesForItemAtIndexPath(path);
    // Rounded and shifted as in relayout(), so the result matches the cell's geometry, and it
    // works for items without a cell. A path unknown to the layout gives a null rectangle.
    return attributes ? pixelFrame(attributes->frame).translated(-scroll_) : QRect();
}

QList<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    QList<IndexPath> paths;
    const QRect shown = viewport()->rect();
    // visible_ also holds cells in the band outside the viewport, which are left out here.
    for (const auto& [path, cell] : visible_)
        if (cell->geometry().intersects(shown))
            paths.append(path);
    return paths; // std::map keeps them in index order
}

QList<CollectionViewCell*> CollectionView::visibleCells() const {
    QList<CollectionViewCell*> cells;
    for (const IndexPath& path : indexPathsForVisibleItems())
        cells.append(cellForItem(path));
    return cells;
}

QWidget* CollectionView::supplementaryView(const QString& kind, IndexPath path) const {
    const auto found = supplementary_.find({kind, path});
    return found == supplementary_.end() ? nullptr : found->second.data();
}

void CollectionView::selectItem(std::optional<IndexPath> path) {
    if (selected_)
        if (CollectionViewCell* cell = cellForItem(*selected_))
            cell->setSelected(false);
    // An item without a cell can be selected too: the path is stored, and relayout() marks the
    // cell when it is made.
    selected_ = path;
    if (selected_)
        if (CollectionViewCell* cell = cellForItem(*selected_))
            cell->setSelected(true);
    focusRing_->refresh();
}

void CollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // bounds() still holds the size of the last layout pass here.
    if (layout_ && layout_->shouldInvalidateLayoutForBoundsChange(QRect(scroll_, viewport()->size())))
        layoutDirty_ = true;
    relayout();
}

void CollectionView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Passes asked for while the view was hidden did nothing, so their changes take effect here.
    relayout();
}

void CollectionView::scrollContentsBy(int dx, int dy) {
    if (settingScroll_)
        return;
    scroll_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The viewport's pixels move with its tiles, so only the strip the scroll uncovers is painted
    // again; the layout pass then finds the tiles that stay where they already are.
    viewport()->scroll(dx, dy);
    relayout();
    if (delegate_)
        delegate_->didScroll(*this);
    emit scrolled();
}

void CollectionView::mousePressEvent(QMouseEvent* event) {
    pressed_.reset();
    if (event->button() == Qt::LeftButton)
        pressed_ = indexPathForItemAt(event->position().toPoint());
}

void CollectionView::mouseReleaseEvent(QMouseEvent* event) {
    // Taking the value out clears pressed_, so one press leads to at most one selection.
    const auto pressed = std::exchange(pressed_, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed)
        return;
    const auto path = indexPathForItemAt(event->position().toPoint());
    // pressed holds a path here, so equality means path does too and can be dereferenced below.
    // Releasing over another item or over a gap selects nothing.
    if (path != pressed)
        return;
    if (delegate_ && !delegate_->shouldSelectItem(*this, *path))
        return;
    // Selected before the delegate is told, so selectedItem() is already the new one in
    // didSelectItem().
    selectItem(path);
    if (delegate_)
        delegate_->didSelectItem(*this, *path);
}

void CollectionView::wheelEvent(QWheelEvent* event) {
    if (!layout_ || layout_->scrollDirection() == Qt::Vertical) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A strip takes a mouse wheel's turns (vertical ones) as sideways scrolls, and a touchpad's
    // sideways swipes as they are; down or right moves on through the content.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool byPixels = !pixels.isNull();
    const QPoint delta = byPixels ? pixels : angle;
    // The larger movement wins, and a tie goes to the sideways one, so a slanted swipe scrolls
    // along one axis.
    const int along = std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
    if (along == 0) {
        event->ignore();
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    // Angles come in eighths of a degree, 120 to a usual wheel notch, which with a single step of
    // 20 gives 60 pixels. Multiplying first keeps small turns: 15 gives 7, where dividing first
    // would give 0.
    const int step = byPixels ? along : along * bar->singleStep() * 3 / 120;
    const int before = bar->value();
    // Turning the wheel towards the user gives a negative step, so subtracting it moves forward.
    // setValue() clamps at the ends, which the comparison below relies on.
    bar->setValue(before - step);
    // At an end the wheel goes on to what encloses the strip (the page scrolls on).
    if (bar->value() == before)
        event->ignore();
    else
        event->accept();
}

void CollectionView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu is the selected item's, shown on it.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // With no selection the keyboard has no item to show a menu for, and the event is passed on as
    // for a click beside the items.
    const auto path = fromKeyboard ? selectedItem() : indexPathForItemAt(event->pos());
    if (!path || !delegate_) {
        event->ignore();
        return;
    }
    const QPoint at = fromKeyboard ? viewport()->mapToGlobal(rectForItem(*path).center()) : event->globalPos();
    delegate_->contextMenuRequested(*this, *path, at);
}

} // namespace nuvra::kit
