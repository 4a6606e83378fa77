#include "kit/TableView.h"

#include "platform/LogCategories.h"
#include "kit/FocusRing.h"
#include "kit/AccessibleFactories.h"
#include "kit/ScrollIndicatorStyle.h"
#include "kit/TableViewCell.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVarLengthArray>
#include <algorithm>

namespace nuvra::kit {

QString TableViewDataSource::identifierForRow(const TableView&, IndexPath path) const {
    return QString::number(path.section) + QLatin1Char(':') + QString::number(path.row);
}

TableView::TableView(QWidget* parent)
    : QAbstractScrollArea(parent), geometry_(*this), cells_(viewport(), this), preparation_(*this, geometry_, cells_) {
    installAccessibleFactories();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The indicator's gutter is always there, so rows are measured at one width: a bar that came
    // only once the rows overflow would narrow the viewport a turn later and have every visible
    // row measured again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setStyle(ScrollIndicatorStyle::shared());
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    focusRing_ = FocusRing::attach(this, [this] { return selectedId_.isEmpty(); });
    focusRing_->setRadius(4);
    reorder_ = new ReorderDrag(*this, *this);
    scroller_ = new TouchScroller(this);
    scroller_->setCanBegin([this] { return !reorder_->isActive(); });
    connect(scroller_, &TouchScroller::dragMoved, this, &TableView::touchDragMoved);
    connect(scroller_, &TouchScroller::dragEnded, this, &TableView::touchDragEnded);
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    delegate_ = delegate;
}

void TableView::registerCell(const QString& reuseIdentifier, CellFactory factory) {
    cells_.registerCell(reuseIdentifier, std::move(factory));
}

TableViewCell* TableView::dequeueReusableCell(const QString& reuseIdentifier) {
    return cells_.dequeue(reuseIdentifier);
}

void TableView::setEstimatedRowHeight(int height) {
    geometry_.setEstimatedRowHeight(height);
    geometry_.reestimateUnmeasuredRows();
    relayout();
}

void TableView::setRowHeight(int height) {
    geometry_.setFixedRowHeight(height);
    reloadData();
}

void TableView::setHeaderView(QWidget* view) {
    if (header_ && header_ != view)
        header_->deleteLater();
    header_ = view;
    geometry_.forgetHeaderAndFooterHeights();
    if (view) {
        view->setParent(viewport());
        view->show();
    }
    relayout();
}

void TableView::setFooterView(QWidget* view) {
    if (footer_ && footer_ != view)
        footer_->deleteLater();
    footer_ = view;
    geometry_.forgetHeaderAndFooterHeights();
    if (view) {
        view->setParent(viewport());
        view->show();
    }
    relayout();
}

// ---- rows and heights -------------------------------------------------------------------------

int TableView::viewportWidth() const {
    return viewport()->width();
}

int TableView::fixedHeight(IndexPath path) const {
    return delegate_ ? delegate_->heightForRow(*this, path) : -1;
}

int TableView::estimatedHeight(IndexPath path) const {
    return delegate_ ? delegate_->estimatedHeightForRow(*this, path) : -1;
}

namespace {
int heightAtWidth(const QWidget& view, int width) {
    return view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
}
} // namespace

std::pair<int, int> TableView::headerAndFooterHeights(int width) const {
    return {header_ ? heightAtWidth(*header_, width) : 0, footer_ ? heightAtWidth(*footer_, width) : 0};
}

void TableView::rebuildRows() {
    dropSectionViews();
    geometry_.clearRows();
    if (!dataSource_)
        return;
    const int width = viewportWidth();
    const int sections = std::max(0, dataSource_->numberOfSections(*this));
    for (int section = 0; section < sections; ++section) {
        geometry_.startSection();
        const int count = std::max(0, dataSource_->numberOfRows(*this, section));
        if (sections == 1)
            geometry_.reserveRows(count);
        for (int row = 0; row < count; ++row) {
            const IndexPath path{section, row};
            geometry_.appendRow(dataSource_->identifierForRow(*this, path), path, width);
        }
    }
    geometry_.readSectionBands(viewport()->height());
    measuredWidth_ = width;
    // Heights of rows that left the table go once they outnumber the rows it has.
    geometry_.dropHeightsOfGoneRowsIfMany();
}

int TableView::contentHeight() const {
    return int(headerHeight() + geometry_.rowsHeight() + footerHeight());
}

// ---- the anchor --------------------------------------------------------------------------------

qint64 TableView::anchorContentY() const {
    if (anchor_.rowId.isEmpty())
        return anchor_.offset;
    const int index = geometry_.indexOf(anchor_.rowId);
    if (index < 0)
        return anchor_.offset;
    return headerHeight() + rowTop(index) + anchor_.offset;
}

void TableView::anchorAtContentY(qint64 y) {
    const int header = headerHeight();
    if (y < header || geometry_.isEmpty()) {
        anchor_ = {QString(), int(y)};
        return;
    }
    const int index = rowIndexAtContentY(y - header);
    anchor_ = {geometry_.idAt(index), int(y - header - rowTop(index))};
    anchorTopIsExact_ = false;
}

void TableView::takeAnchor(const TableViewAnchor& anchor) {
    anchor_ = anchor;
    anchorTopIsExact_ = true;
    pinnedToBottom_ = false;
}

void TableView::setAnchor(const TableViewAnchor& anchor) {
    takeAnchor(anchor);
    relayout();
}

void TableView::scrollToRow(IndexPath path, int offset) {
    const int index = flatIndex(path);
    if (index < 0)
        return;
    const int before = contentOffset();
    takeAnchor({geometry_.idAt(index), -offset});
    relayout();
    reportProgramScroll(before);
}

void TableView::scrollToTop() {
    const int before = contentOffset();
    anchor_ = {};
    pinnedToBottom_ = false;
    relayout();
    reportProgramScroll(before);
}

void TableView::scrollToBottom() {
    const int before = contentOffset();
    pinnedToBottom_ = true;
    relayout();
    reportProgramScroll(before);
}

void TableView::reportScrolled() {
    if (delegate_)
        delegate_->didScroll(*this);
    emit scrolled();
}

void TableView::reportProgramScroll(int offsetBefore) {
    // What follows the rows as they scroll (an unread count, a header) must follow these too.
    if (contentOffset() != offsetBefore)
        reportScrolled();
}

void TableView::setBottomAnchored(bool anchored) {
    bottomAnchored_ = anchored;
    pinnedToBottom_ = anchored;
    relayout();
}

bool TableView::isAtBottom() const {
    return scrollY_ >= std::max(0, contentHeight() - viewport()->height());
}

// ---- layout ------------------------------------------------------------------------------------

void TableView::relayout() {
    // A hidden table does no layout; showing it lays it out.
    if (inRelayout_ || !isVisible())
        return;
    inRelayout_ = true;
    const int width = viewportWidth();
    const int viewportHeight = viewport()->height();
    if (width != measuredWidth_) {
        measuredWidth_ = width;
        prefetchAsked_.clear();
        geometry_.restartHeightsAt(width);
        // The reader's row keeps its top through a new width (a resize, the scroll bar coming or
        // going), as it does when its height at that width is cached.
        anchorTopIsExact_ = true;
    }

    const int header = headerHeight();
    int shownFirst = 0; // rows [shownFirst, shownEnd) lie in the viewport
    int shownEnd = 0;
    qint64 y = 0;
    // The rows this layout makes and measures take their part of the frame from the preparation's.
    QElapsedTimer rowWork;
    rowWork.start();
    for (int pass = 0; pass < 8; ++pass) {
        if (geometry_.sectionBandsStale(viewportHeight))
            geometry_.refreshSectionBands(viewportHeight);
        geometry_.ensureTops();
        const qint64 maxY = std::max<qint64>(0, contentHeight() - viewportHeight);
        y = pinnedToBottom_ ? maxY : std::clamp<qint64>(anchorContentY(), 0, maxY);
        bool changed = false;
        // The anchor row first: an offset deeper than its estimated height would put the viewport's
        // top in a later row, and the anchor row would move when it is measured at last.
        if (const int anchorIndex = anchor_.rowId.isEmpty() || pinnedToBottom_ ? -1 : geometry_.indexOf(anchor_.rowId);
            anchorIndex >= 0 && !geometry_.row(anchorIndex).measured) {
            TableViewCell* cell = cells_.cellFor(anchor_.rowId);
            if (!cell)
                cell = takeCell(anchorIndex);
            if (cell && measureRow(anchorIndex, *cell, width)) {
                changed = true;
                y = std::clamp<qint64>(anchorContentY(), 0, std::max<qint64>(0, contentHeight() - viewportHeight));
            }
        }
        shownFirst = shownEnd = geometry_.isEmpty() ? 0 : rowIndexAtContentY(std::max<qint64>(0, y - header));
        for (; shownEnd < geometry_.rowCount() && header + geometry_.knownRowTop(shownEnd) < y + viewportHeight;
             ++shownEnd) {
            const int i = shownEnd;
            TableViewCell* cell = cells_.cellFor(geometry_.idAt(i));
            if (!cell)
                cell = takeCell(i);
            if (cell && measureRow(i, *cell, width))
                changed = true;
        }
        if (!changed)
            break;
    }
    preparation_.chargeRowWork(rowWork.nsecsElapsed());
    anchorAtContentY(y);
    scrollY_ = int(y);
    // Measuring the rows at the bottom has settled the content's height: the pinned end is exact.
    pinnedToBottom_ = bottomAnchored_ && isAtBottom();

    // Cells of the rows in the viewport or the preparation band stay, and so does a lifted row's
    // while the drag scrolls it out of sight; the rest go back to the pool.
    const auto [bandFirst, bandLast] = bandRows();
    const auto inBand = [first = bandFirst, last = bandLast](int index) { return index >= first && index <= last; };
    QVarLengthArray<std::pair<int, TableViewCell*>, 64> kept;
    QVarLengthArray<QString, 8> going;
    int keptInBand = 0;
    for (auto it = cells_.shown().cbegin(); it != cells_.shown().cend(); ++it) {
        const int index = geometry_.indexOf(it.key());
        const bool lifted = reorder_->isActive() && it.key() == reorder_->rowId();
        if (index >= 0 && ((index >= shownFirst && index < shownEnd) || inBand(index) || lifted)) {
            kept.append({index, it.value()});
            keptInBand += inBand(index) ? 1 : 0;
        } else {
            going.append(it.key());
        }
    }
    for (const QString& id : going)
        recycle(id);
    for (const auto& [index, cell] : kept)
        placeCell(index, *cell, y, width);
    if (geometry_.hasSectionBands())
        placeSectionViews(y, viewportHeight, width);
    if (header_)
        header_->setGeometry(0, -int(y), width, header);
    if (footer_)
        footer_->setGeometry(0, int(header + geometry_.rowsHeight() - y), width, footerHeight());

    settingScroll_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, contentHeight() - viewportHeight));
    bar->setPageStep(viewportHeight);
    bar->setValue(int(y));
    settingScroll_ = false;
    inRelayout_ = false;
    updateHover();

    const bool missing = keptInBand < bandLast - bandFirst + 1; // a band row without a cell
    if (missing || preparation_.wantsCells())
        preparation_.queue();
    askToPrefetchNearViewport();
}

void TableView::askToPrefetch(const std::vector<int>& indexes) {
    if (!prefetcher_)
        return;
    QList<IndexPath> paths;
    for (int index : indexes) {
        if (index < 0 || index >= geometry_.rowCount())
            continue;
        const Row& row = geometry_.row(index);
        if (row.measured || prefetchAsked_.contains(row.id))
            continue;
        prefetchAsked_.insert(row.id);
        paths.append(pathForIndex(index));
    }
    if (!paths.isEmpty())
        prefetcher_->prefetchRows(*this, paths);
}

void TableView::askToPrefetchNearViewport() {
    if (!prefetcher_ || geometry_.isEmpty())
        return;
    // Three screens each way: far enough ahead for workers to finish before the rows show.
    const qint64 reach = 3 * qint64(std::max(1, viewport()->height()));
    const qint64 header = headerHeight();
    const int first = rowIndexAtContentY(std::max<qint64>(0, qint64(scrollY_) - reach - header));
    const int last = rowIndexAtContentY(std::max<qint64>(0, qint64(scrollY_) + viewport()->height() + reach - header));
    std::vector<int> indexes;
    for (int i = first; i <= last; ++i)
        indexes.push_back(i);
    askToPrefetch(indexes);
}

int TableView::prefetchDistance() const {
    return prefetchDistance_ >= 0 ? prefetchDistance_ : viewport()->height() / 2;
}

std::pair<int, int> TableView::bandRows() const {
    if (geometry_.isEmpty())
        return {0, -1};
    const int band = prefetchDistance();
    return {rowAtViewportY(-band), rowAtViewportY(viewport()->height() + band)};
}

// ---- the preparation ahead -------------------------------------------------------------------

void TableView::prepareReusableCells(const QString& reuseIdentifier, int count) {
    if (preparation_.wantReusableCells(reuseIdentifier, count) && isVisible())
        preparation_.queue();
}

bool TableView::canPrepareRows() const {
    return isVisible() && !inRelayout_;
}

RowPreparation::Rows::View TableView::preparationView() const {
    return {viewportWidth(), viewport()->height(), prefetchDistance()};
}

int TableView::rowAtViewportY(qint64 y) const {
    return rowIndexAtContentY(std::max<qint64>(0, qint64(scrollY_) + y - headerHeight()));
}

TableViewCell* TableView::makeMeasuredCell(int index, int width) {
    TableViewCell* cell = takeCell(index);
    if (cell)
        measureRow(index, *cell, width);
    return cell;
}

void TableView::placePreparedCell(int index, TableViewCell& cell, int width) {
    placeCell(index, cell, scrollY_, width);
}

void TableView::layOutPreparedRows() {
    relayout();
}

// ---- cells -------------------------------------------------------------------------------------

bool TableView::measureRow(int index, const TableViewCell& cell, int width) {
    const Row& row = geometry_.row(index);
    if (row.measured)
        return false;
    const int height = std::max(0, cell.preferredHeight(width));
    ++measureCount_;
    const int estimated = row.height;
    if (!geometry_.measure(index, width, height))
        return false;
    // A row that was only estimated keeps its bottom edge where the reader saw it, unless the
    // anchor was set for its top (a scroll to the row, a restored place).
    if (row.id == anchor_.rowId && anchor_.offset > 0 && !anchorTopIsExact_)
        anchor_.offset = std::max(0, anchor_.offset + height - estimated);
    return true;
}

void TableView::placeCell(int index, TableViewCell& cell, qint64 contentY, int width) {
    const int height = geometry_.row(index).height;
    if (reorder_->isLifted(cell)) {
        cell.setGeometry(0, reorder_->cellTop(), width, height);
        return;
    }
    const QRect frame(0, int(headerHeight() + rowTop(index) - contentY), width, height);
    cell.setGeometry(frame);
    if (cell.isVisible())
        return;
    // A cell made ahead and measured stays hidden until the preparation shows it in a later frame,
    // unless its row has come into sight first.
    if (const QString& id = geometry_.idAt(index); preparation_.awaitsDisplay(id)) {
        if (!frame.intersects(viewport()->rect()))
            return;
        preparation_.displayed(id);
    }
    cell.show();
}

TableViewCell* TableView::takeCell(int index) {
    // With a reload queued the rows are those of before the data source changed: none is asked for.
    if (!dataSource_ || reloadQueued_ || index < 0 || index >= geometry_.rowCount())
        return nullptr;
    const QScopedValueRollback asking(askingForCell_, true);
    const IndexPath path = pathForIndex(index);
    const QString id = geometry_.idAt(index);
    TableViewCell* cell = dataSource_->cellForRow(*this, path);
    if (!cell || cells_.isShown(cell))
        return nullptr;
    cells_.adopt(*cell);
    // The rows changed under the data source's call (a batch update from inside it): the row asked
    // for is elsewhere or gone, and its cell goes back to the pool.
    if (index >= geometry_.rowCount() || geometry_.idAt(index) != id) {
        cell->hide();
        cells_.putBack(cell);
        return nullptr;
    }
    cells_.show(id, cell);
    cell->setSelected(!selectedId_.isEmpty() && id == selectedId_);
    cell->setHovered(!hoveredId_.isEmpty() && id == hoveredId_);
    if (delegate_)
        delegate_->willDisplayCell(*this, cell, path);
    return cell;
}

void TableView::recycle(const QString& id) {
    preparation_.forget(id);
    TableViewCell* cell = cells_.takeShown(id);
    if (!cell)
        return;
    // The focus in a row that goes stays in the table, not on whatever follows in the window.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && cell->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    cell->hide();
    cell->setSelected(false);
    cell->setHovered(false);
    if (delegate_)
        delegate_->didEndDisplayingCell(*this, cell);
    cells_.putBack(cell);
}

void TableView::recycleAll() {
    const QList<QString> shown = cells_.shown().keys();
    for (const QString& id : shown)
        recycle(id);
}

void TableView::flushReusePool() {
    recycleAll();
    cells_.flushCells();
    dropSectionViews();
    cells_.flushHeaderFooterViews();
    relayout();
}

int TableView::reusePoolSize() const {
    return cells_.recycledCount();
}

// ---- updates -----------------------------------------------------------------------------------

void TableView::reloadData() {
    reload(std::nullopt);
}

void TableView::reloadData(const TableViewAnchor& anchor) {
    reload(anchor);
}

void TableView::reload(const std::optional<TableViewAnchor>& anchor) {
    if (anchor)
        queuedAnchor_ = anchor;
    if (inRelayout_ || askingForCell_) {
        if (!std::exchange(reloadQueued_, true))
            QTimer::singleShot(0, this, [this] {
                if (std::exchange(reloadQueued_, false)) // unless a reload has run since
                    reload(std::nullopt);
            });
        return;
    }
    reloadQueued_ = false;
    const std::optional<TableViewAnchor> place = std::exchange(queuedAnchor_, std::nullopt);
    // A control of a row with the focus (a button pressed by its key) has it again once the row
    // is shown anew: the row's id, and the control's place among the row's widgets.
    QString focusedRow;
    qsizetype focusedIndex = -1;
    if (const QWidget* focus = QApplication::focusWidget()) {
        for (auto it = cells_.shown().cbegin(); it != cells_.shown().cend() && focusedIndex < 0; ++it) {
            if (it.value()->isAncestorOf(focus)) {
                focusedRow = it.key();
                focusedIndex = it.value()->findChildren<QWidget*>().indexOf(focus);
            }
        }
    }
    recycleAll();
    rebuildRows();
    if (place)
        takeAnchor(*place);
    if (!anchor_.rowId.isEmpty() && !geometry_.contains(anchor_.rowId))
        anchor_ = {};
    if (!selectedId_.isEmpty() && !geometry_.contains(selectedId_))
        selectedId_.clear();
    focusRing_->refresh();
    relayout();
    if (TableViewCell* cell = focusedIndex >= 0 ? cells_.cellFor(focusedRow) : nullptr) {
        const QList<QWidget*> widgets = cell->findChildren<QWidget*>();
        if (focusedIndex < widgets.size() && widgets[focusedIndex]->isVisible())
            widgets[focusedIndex]->setFocus(Qt::OtherFocusReason);
    }
}

void TableView::invalidateRowHeights() {
    geometry_.forgetMeasuredHeights();
    measuredWidth_ = -1;
    geometry_.forgetHeaderAndFooterHeights();
    relayout();
}

void TableView::reloadDataRemeasuredSoon() {
    if (std::exchange(remeasureQueued_, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            remeasureQueued_ = false;
            geometry_.forgetMeasuredHeights();
            measuredWidth_ = -1;
            geometry_.forgetHeaderAndFooterHeights();
            reloadData();
        },
        Qt::QueuedConnection);
}

// ---- selection and hover -----------------------------------------------------------------------

std::optional<IndexPath> TableView::selectedRow() const {
    return selectedId_.isEmpty() ? std::nullopt : indexPathForIdentifier(selectedId_);
}

void TableView::selectRow(std::optional<IndexPath> path) {
    const QString id = path ? identifierForRow(*path) : QString();
    if (TableViewCell* old = cells_.cellFor(selectedId_))
        old->setSelected(false);
    selectedId_ = id;
    if (TableViewCell* cell = cells_.cellFor(selectedId_))
        cell->setSelected(true);
    focusRing_->refresh();
}

std::optional<IndexPath> TableView::hoveredRow() const {
    return hoveredId_.isEmpty() ? std::nullopt : indexPathForIdentifier(hoveredId_);
}

void TableView::setHoveredId(const QString& id) {
    if (id == hoveredId_)
        return;
    if (TableViewCell* old = cells_.cellFor(hoveredId_))
        old->setHovered(false);
    hoveredId_ = id;
    if (TableViewCell* cell = cells_.cellFor(hoveredId_))
        cell->setHovered(true);
}

void TableView::updateHover() {
    if (!viewport()->underMouse())
        return;
    const auto path = indexPathAt(viewport()->mapFromGlobal(QCursor::pos()));
    setHoveredId(path ? identifierForRow(*path) : QString());
}

// ---- the reorder drag --------------------------------------------------------------------------

qint64 TableView::sectionViewportTop(int section) const {
    return headerHeight() + geometry_.sectionContentTop(section) - scrollY_;
}

int TableView::sectionHeaderBandHeight(int section) const {
    return geometry_.hasSectionBands() ? geometry_.sectionBand(section).header : 0;
}

void TableView::autoScrollBy(int pixels) {
    const int maxY = std::max(0, contentHeight() - viewport()->height());
    anchorAtContentY(std::clamp(scrollY_ + pixels, 0, maxY));
    relayout();
}

void TableView::reportAutoScroll() {
    reportScrolled();
}

void TableView::layOutRows() {
    relayout();
}

// ---- events ------------------------------------------------------------------------------------

void TableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void TableView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // While hidden, the header and footer could change without telling the viewport.
    geometry_.forgetHeaderAndFooterHeights();
    relayout();
}

void TableView::scrollContentsBy(int dx, int dy) {
    if (settingScroll_)
        return;
    preparation_.scrolled(dy);
    // Moves the shown cells and blits what stays visible; relayout then only fills the edge.
    viewport()->scroll(dx, dy);
    anchorAtContentY(verticalScrollBar()->value());
    pinnedToBottom_ = bottomAnchored_ && verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    relayout();
    reportScrolled();
}

bool TableView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        const bool handled = QAbstractScrollArea::viewportEvent(event);
        preparation_.framePainted();
        return handled;
    }
    if (event->type() == QEvent::Leave)
        setHoveredId(QString());
    // A child of the viewport changed its size hint, perhaps the header or footer: read their
    // heights again at the next layout.
    else if (event->type() == QEvent::LayoutRequest)
        geometry_.forgetHeaderAndFooterHeights();
    return QAbstractScrollArea::viewportEvent(event);
}

void TableView::mousePressEvent(QMouseEvent* event) {
    pressedId_.clear();
    if (event->button() != Qt::LeftButton)
        return;
    pressPosition_ = event->position().toPoint();
    if (const auto path = indexPathAt(event->position().toPoint()))
        pressedId_ = identifierForRow(*path);
}

void TableView::mouseReleaseEvent(QMouseEvent* event) {
    if (reorder_->mouseRelease(event)) {
        pressedId_.clear();
        return;
    }
    const QString pressed = std::exchange(pressedId_, QString());
    if (event->button() != Qt::LeftButton || pressed.isEmpty())
        return;
    // A drag (to select text, or one that changed its mind) is not a click.
    if ((event->position().toPoint() - pressPosition_).manhattanLength() > QApplication::startDragDistance())
        return;
    const auto path = indexPathAt(event->position().toPoint());
    if (!path || identifierForRow(*path) != pressed)
        return;
    if (delegate_ && !delegate_->shouldSelectRow(*this, *path))
        return;
    const auto previous = selectedRow();
    if (previous && *previous != *path && delegate_)
        delegate_->didDeselectRow(*this, *previous);
    selectRow(path);
    if (delegate_)
        delegate_->didSelectRow(*this, *path);
}

void TableView::mouseMoveEvent(QMouseEvent* event) {
    if (!reorder_->mouseMove(event, pressedId_, pressPosition_))
        QAbstractScrollArea::mouseMoveEvent(event);
}

void TableView::contextMenuEvent(QContextMenuEvent* event) {
    if (!delegate_) {
        event->ignore();
        return;
    }
    // From the keyboard (the Menu key, Shift+F10) the menu is the selected row's, shown on it,
    // wherever the pointer is.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const auto selected = selectedRow();
        const QRect row = selected ? rectForRow(*selected) : QRect();
        const QPoint at = selected ? QPoint(row.left() + row.height() / 2, row.center().y()) : QPoint(8, 8);
        delegate_->keyboardMenuRequested(*this, selected, viewport()->mapToGlobal(at));
        return;
    }
    const auto path = indexPathAt(event->pos());
    if (!path) {
        event->ignore();
        return;
    }
    delegate_->contextMenuRequested(*this, *path, event->globalPos());
}

bool TableView::eventFilter(QObject* watched, QEvent* event) {
    // Rows cover the viewport, so a frame often paints rows and not the viewport itself.
    if (event->type() == QEvent::Paint)
        preparation_.framePainted();
    else if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        auto* cell = qobject_cast<TableViewCell*>(watched);
        if (const QString* rowId = cell ? cells_.rowOf(cell) : nullptr) {
            if (event->type() == QEvent::Enter)
                setHoveredId(*rowId);
            else if (hoveredId_ == *rowId)
                setHoveredId(QString());
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace nuvra::kit
