#include "kit/TableView.h"

#include "platform/LogCategories.h"
#include "kit/FocusRing.h"
#include "kit/IdleSlice.h"
#include "kit/KitAccessibility.h"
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

namespace {
constexpr int kWidthsPerRow = 3;
}

QString TableViewDataSource::identifierForRow(const TableView&, IndexPath path) const {
    return QString::number(path.section) + QLatin1Char(':') + QString::number(path.row);
}

TableView::TableView(QWidget* parent) : QAbstractScrollArea(parent) {
    installKitAccessibility();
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
    connect(&autoScrollTimer_, &QTimer::timeout, this, &TableView::autoScrollStep);
    scroller_ = new TouchScroller(this);
    scroller_->setCanBegin([this] { return !reorder_.active; });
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
    const bool replacing = factories_.contains(reuseIdentifier);
    factories_.insert(reuseIdentifier, std::move(factory));
    if (replacing)
        for (TableViewCell* cell : reusePool_.take(reuseIdentifier))
            delete cell;
}

TableViewCell* TableView::dequeueReusableCell(const QString& reuseIdentifier) {
    auto pool = reusePool_.find(reuseIdentifier);
    if (pool != reusePool_.end() && !pool->empty()) {
        TableViewCell* cell = pool->back();
        pool->pop_back();
        cell->prepareForReuse();
        return cell;
    }
    if (!factories_.contains(reuseIdentifier)) {
        qCWarning(lcPlatform) << "TableView: no cell registered for" << reuseIdentifier;
        return nullptr;
    }
    return makeCell(reuseIdentifier);
}

TableViewCell* TableView::makeCell(const QString& reuseIdentifier) {
    const auto factory = factories_.constFind(reuseIdentifier);
    TableViewCell* cell = factory == factories_.constEnd() ? nullptr : (*factory)();
    if (!cell)
        return nullptr;
    cell->setParent(viewport());
    cell->installEventFilter(this);
    cell->hide();
    // The cell is complete here: polishing it now gives it its final style (and a themed cell its
    // theme and text size) before it is filled and measured.
    cell->ensurePolished();
    return cell;
}

void TableView::setEstimatedRowHeight(int height) {
    estimatedRowHeight_ = std::max(1, height);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].measured)
            rows_[i].height = estimateFor(pathForIndex(int(i)));
    invalidateTopsFrom(0);
    relayout();
}

void TableView::setRowHeight(int height) {
    fixedRowHeight_ = std::max(0, height);
    reloadData();
}

void TableView::setHeaderView(QWidget* view) {
    if (header_ && header_ != view)
        header_->deleteLater();
    header_ = view;
    forgetHeaderAndFooterHeights();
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
    forgetHeaderAndFooterHeights();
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

int TableView::estimateFor(IndexPath path) const {
    if (delegate_) {
        const int estimate = delegate_->estimatedHeightForRow(*this, path);
        if (estimate >= 0)
            return estimate;
    }
    return estimatedRowHeight_;
}

std::optional<int> TableView::cachedHeight(const QString& id, int width) const {
    const auto found = heightCache_.constFind(id);
    if (found == heightCache_.constEnd())
        return std::nullopt;
    for (const auto& [cachedWidth, height] : *found)
        if (cachedWidth == width)
            return height;
    return std::nullopt;
}

void TableView::storeHeight(const QString& id, int width, int height) {
    auto& entries = heightCache_[id];
    for (auto& entry : entries)
        if (entry.first == width) {
            entry.second = height;
            return;
        }
    if (int(entries.size()) >= kWidthsPerRow)
        entries.erase(entries.begin());
    entries.emplace_back(width, height);
}

void TableView::setStartingHeight(Row& row, IndexPath path, int width) const {
    const int fixed = fixedRowHeight_ > 0 ? fixedRowHeight_ : (delegate_ ? delegate_->heightForRow(*this, path) : -1);
    if (fixed >= 0) {
        row.height = fixed;
        row.measured = true;
    } else if (const auto cached = cachedHeight(row.id, width)) {
        row.height = *cached;
        row.measured = true;
    } else {
        row.height = estimateFor(path);
        row.measured = false;
    }
}

void TableView::rebuildRows() {
    dropSectionViews();
    rows_.clear();
    sectionStarts_.clear();
    indexOfId_.clear();
    invalidateTopsFrom(0);
    if (!dataSource_)
        return;
    const int width = viewportWidth();
    const int sections = std::max(0, dataSource_->numberOfSections(*this));
    for (int section = 0; section < sections; ++section) {
        sectionStarts_.push_back(int(rows_.size()));
        const int count = std::max(0, dataSource_->numberOfRows(*this, section));
        if (sections == 1) {
            rows_.reserve(size_t(count));
            indexOfId_.reserve(count);
        }
        for (int row = 0; row < count; ++row) {
            const IndexPath path{section, row};
            QString id = dataSource_->identifierForRow(*this, path);
            if (indexOfId_.contains(id))
                id += QChar(0x1f) + QString::number(rows_.size()); // keep identifiers unique
            indexOfId_.insert(id, int(rows_.size()));
            Row entry{id, 0, false};
            setStartingHeight(entry, path, width);
            rows_.push_back(std::move(entry));
        }
    }
    readSectionBands();
    measuredWidth_ = width;
    // Heights of rows that left the table go once they outnumber the rows it has.
    if (heightCache_.size() > 2 * qsizetype(rows_.size()) + 2000) {
        for (auto it = heightCache_.begin(); it != heightCache_.end();)
            it = indexOfId_.contains(it.key()) ? std::next(it) : heightCache_.erase(it);
    }
}

void TableView::ensureTops() const {
    if (tops_.size() != rows_.size() + 1)
        invalidateTopsFrom(0);
    if (topsFrom_ > int(rows_.size()))
        return;
    tops_.resize(rows_.size() + 1);
    qint64 y = 0;
    if (sectionBands_.empty()) {
        // Rows above the first changed one keep their tops.
        const size_t from = size_t(topsFrom_);
        if (from > 0)
            y = tops_[from - 1] + rows_[from - 1].height;
        for (size_t i = from; i < rows_.size(); ++i) {
            tops_[i] = y;
            y += rows_[i].height;
        }
    } else {
        // Each section: its header band, its rows, its footer band.
        sectionTops_.resize(sectionStarts_.size());
        for (size_t section = 0; section < sectionStarts_.size(); ++section) {
            sectionTops_[section] = y;
            y += sectionBands_[section].header;
            const size_t end = section + 1 < sectionStarts_.size() ? size_t(sectionStarts_[section + 1]) : rows_.size();
            for (size_t i = size_t(sectionStarts_[section]); i < end; ++i) {
                tops_[i] = y;
                y += rows_[i].height;
            }
            y += sectionBands_[section].footer;
        }
    }
    tops_[rows_.size()] = y;
    topsFrom_ = int(rows_.size()) + 1;
}

int TableView::rowIndexAtContentY(qint64 y) const {
    ensureTops();
    if (rows_.empty())
        return -1;
    const auto end = tops_.begin() + qsizetype(rows_.size());
    const auto it = std::upper_bound(tops_.begin(), end, y);
    return std::clamp(int(it - tops_.begin()) - 1, 0, int(rows_.size()) - 1);
}

qint64 TableView::rowTop(int index) const {
    ensureTops();
    return tops_[size_t(index)];
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= int(sectionStarts_.size()))
        return 0;
    const int end = section + 1 < int(sectionStarts_.size()) ? sectionStarts_[size_t(section) + 1] : int(rows_.size());
    return end - sectionStarts_[size_t(section)];
}

int TableView::flatIndex(IndexPath path) const {
    if (path.row < 0 || path.row >= numberOfRows(path.section))
        return -1;
    return sectionStarts_[size_t(path.section)] + path.row;
}

IndexPath TableView::pathForIndex(int index) const {
    const auto it = std::upper_bound(sectionStarts_.begin(), sectionStarts_.end(), index);
    const int section = std::max(0, int(it - sectionStarts_.begin()) - 1);
    return {section, index - (sectionStarts_.empty() ? 0 : sectionStarts_[size_t(section)])};
}

namespace {
int heightAtWidth(const QWidget& view, int width) {
    return view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
}
} // namespace

void TableView::readHeaderAndFooterHeights() const {
    const int width = viewportWidth();
    if (headerFooterWidth_ == width)
        return;
    headerHeight_ = header_ ? heightAtWidth(*header_, width) : 0;
    footerHeight_ = footer_ ? heightAtWidth(*footer_, width) : 0;
    headerFooterWidth_ = width;
}

void TableView::forgetHeaderAndFooterHeights() {
    headerFooterWidth_ = -1;
}

int TableView::headerHeight() const {
    if (!header_)
        return 0;
    readHeaderAndFooterHeights();
    return headerHeight_;
}

int TableView::footerHeight() const {
    if (!footer_)
        return 0;
    readHeaderAndFooterHeights();
    return footerHeight_;
}

int TableView::contentHeight() const {
    ensureTops();
    return int(headerHeight() + tops_.back() + footerHeight());
}

// ---- the anchor --------------------------------------------------------------------------------

qint64 TableView::anchorContentY() const {
    if (anchor_.rowId.isEmpty())
        return anchor_.offset;
    const int index = indexOfId_.indexOf(anchor_.rowId);
    if (index < 0)
        return anchor_.offset;
    return headerHeight() + rowTop(index) + anchor_.offset;
}

void TableView::anchorAtContentY(qint64 y) {
    const int header = headerHeight();
    ensureTops();
    if (y < header || rows_.empty()) {
        anchor_ = {QString(), int(y)};
        return;
    }
    const int index = rowIndexAtContentY(y - header);
    anchor_ = {rows_[size_t(index)].id, int(y - header - tops_[size_t(index)])};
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
    takeAnchor({rows_[size_t(index)].id, -offset});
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

void TableView::reportProgramScroll(int offsetBefore) {
    // What follows the rows as they scroll (an unread count, a header) must follow these too.
    if (contentOffset() == offsetBefore)
        return;
    if (delegate_)
        delegate_->didScroll(*this);
    emit scrolled();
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
        for (size_t i = 0; i < rows_.size(); ++i)
            setStartingHeight(rows_[i], pathForIndex(int(i)), width);
        invalidateTopsFrom(0);
        bandsStale_ = true;
        // The reader's row keeps its top through a new width (a resize, the scroll bar coming or
        // going), as it does when its height at that width is cached.
        anchorTopIsExact_ = true;
    }

    const int header = headerHeight();
    int shownFirst = 0; // rows_[shownFirst, shownEnd) lie in the viewport
    int shownEnd = 0;
    qint64 y = 0;
    // The rows this layout makes and measures take their part of the frame from the prefetch's.
    QElapsedTimer rowWork;
    rowWork.start();
    for (int pass = 0; pass < 8; ++pass) {
        if (bandsStale_ || viewportHeight != bandsViewportHeight_)
            refreshSectionBands();
        ensureTops();
        const qint64 maxY = std::max<qint64>(0, contentHeight() - viewportHeight);
        y = pinnedToBottom_ ? maxY : std::clamp<qint64>(anchorContentY(), 0, maxY);
        bool changed = false;
        // The anchor row first: an offset deeper than its estimated height would put the viewport's
        // top in a later row, and the anchor row would move when it is measured at last.
        if (const int anchorIndex = anchor_.rowId.isEmpty() || pinnedToBottom_ ? -1 : indexOfId_.indexOf(anchor_.rowId);
            anchorIndex >= 0 && !rows_[size_t(anchorIndex)].measured) {
            TableViewCell* cell = visible_.value(anchor_.rowId);
            if (!cell)
                cell = takeCell(anchorIndex);
            if (cell && measureRow(anchorIndex, *cell, width)) {
                changed = true;
                ensureTops();
                y = std::clamp<qint64>(anchorContentY(), 0, std::max<qint64>(0, contentHeight() - viewportHeight));
            }
        }
        shownFirst = shownEnd = rows_.empty() ? 0 : rowIndexAtContentY(std::max<qint64>(0, y - header));
        for (; shownEnd < int(rows_.size()) && header + tops_[size_t(shownEnd)] < y + viewportHeight; ++shownEnd) {
            const int i = shownEnd;
            TableViewCell* cell = visible_.value(rows_[size_t(i)].id);
            if (!cell)
                cell = takeCell(i);
            if (cell && measureRow(i, *cell, width))
                changed = true;
        }
        if (!changed)
            break;
    }
    chargeRowWork(rowWork.nsecsElapsed());
    anchorAtContentY(y);
    scrollY_ = int(y);
    // Measuring the rows at the bottom has settled the content's height: the pinned end is exact.
    pinnedToBottom_ = bottomAnchored_ && isAtBottom();

    // Cells of the rows in the viewport or the prefetch band stay, and so does a lifted row's
    // while the drag scrolls it out of sight; the rest go back to the pool.
    const auto [bandFirst, bandLast] = bandRows();
    const auto inBand = [first = bandFirst, last = bandLast](int index) { return index >= first && index <= last; };
    QVarLengthArray<std::pair<int, TableViewCell*>, 64> kept;
    QVarLengthArray<QString, 8> going;
    int keptInBand = 0;
    for (auto it = visible_.cbegin(); it != visible_.cend(); ++it) {
        const int index = indexOfId_.indexOf(it.key());
        const bool lifted = reorder_.active && it.key() == reorder_.rowId;
        if (index >= 0 && ((index >= shownFirst && index < shownEnd) || inBand(index) || lifted)) {
            kept.append({index, it.value()});
            keptInBand += inBand(index) ? 1 : 0;
        } else {
            going.append(it.key());
        }
    }
    for (const QString& id : going)
        recycle(id);
    ensureTops();
    for (const auto& [index, cell] : kept)
        placeCell(index, *cell, y, width);
    if (!sectionBands_.empty())
        placeSectionViews(y, viewportHeight, width);
    if (header_)
        header_->setGeometry(0, -int(y), width, header);
    if (footer_)
        footer_->setGeometry(0, int(header + tops_.back() - y), width, footerHeight());

    settingScroll_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, contentHeight() - viewportHeight));
    bar->setPageStep(viewportHeight);
    bar->setValue(int(y));
    settingScroll_ = false;
    inRelayout_ = false;
    updateHover();

    const bool missing = keptInBand < bandLast - bandFirst + 1; // a band row without a cell
    if (missing || !cellsToPrepare_.isEmpty())
        queuePrefetch();
    askToPrefetchNearViewport();
}

void TableView::askToPrefetch(const std::vector<int>& indexes) {
    if (!prefetcher_)
        return;
    QList<IndexPath> paths;
    for (int index : indexes) {
        if (index < 0 || index >= int(rows_.size()))
            continue;
        const Row& row = rows_[size_t(index)];
        if (row.measured || prefetchAsked_.contains(row.id))
            continue;
        prefetchAsked_.insert(row.id);
        paths.append(pathForIndex(index));
    }
    if (!paths.isEmpty())
        prefetcher_->prefetchRows(*this, paths);
}

void TableView::askToPrefetchNearViewport() {
    if (!prefetcher_ || rows_.empty())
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
    if (rows_.empty())
        return {0, -1};
    const qint64 header = headerHeight();
    const int band = prefetchDistance();
    const qint64 top = std::max<qint64>(0, qint64(scrollY_) - band - header);
    const qint64 bottom = std::max<qint64>(0, qint64(scrollY_) + viewport()->height() + band - header);
    return {rowIndexAtContentY(top), rowIndexAtContentY(bottom)};
}

// ---- the frame's budget for rows -------------------------------------------------------------

namespace {
constexpr qint64 kFrameNs = 16'666'667; // a frame at 60 Hz, for a table that is not painted
}

void TableView::startNewFrame() {
    frameClock_.start();
    frameRowWorkNs_ = 0;
}

qint64 TableView::rowWorkThisFrame() {
    if (!frameClock_.isValid() || frameClock_.nsecsElapsed() > kFrameNs)
        startNewFrame();
    return frameRowWorkNs_;
}

qint64 TableView::scrollFrameSoFar() const {
    if (!scrollFrame_.isValid())
        return 0;
    const qint64 elapsed = scrollFrame_.nsecsElapsed();
    return elapsed > kFrameNs ? 0 : elapsed; // the scroll has stopped: idle turns, not its frame
}

void TableView::chargeRowWork(qint64 ns) {
    rowWorkThisFrame();
    frameRowWorkNs_ += ns;
    idle_slice::charge(ns);
}

void TableView::queuePrefetch() {
    if (prefetchQueued_ || prefetchWaitsForFrame_)
        return;
    prefetchQueued_ = true;
    const quint64 ticket = ++prefetchTicket_;
    // Idle work, after the paint of this layout: the paint posts it (framePainted), so it runs in
    // the pass right after the paint, every frame of a scroll. Should nothing paint, it runs two
    // posts away: a post made now is handled in the next pass over the posted events, before that
    // pass paints the window (the paint is posted at a lower priority), so it posts itself once
    // more.
    QTimer::singleShot(0, this,
                       [this, ticket] { QTimer::singleShot(0, this, [this, ticket] { runQueuedPrefetch(ticket); }); });
}

void TableView::runQueuedPrefetch(quint64 ticket) {
    // Whichever post comes first runs it; a later one for the same queueing finds it done.
    if (prefetchQueued_ && ticket == prefetchTicket_)
        prefetch();
}

void TableView::prefetchInNextFrame() {
    if (prefetchWaitsForFrame_)
        return;
    prefetchWaitsForFrame_ = true;
    QTimer::singleShot(int(kFrameNs / 1'000'000) + 1, this, [this] {
        if (!prefetchWaitsForFrame_)
            return; // a paint came first
        prefetchWaitsForFrame_ = false;
        queuePrefetch();
    });
}

void TableView::prepareReusableCells(const QString& reuseIdentifier, int count) {
    if (count <= 0 || !factories_.contains(reuseIdentifier)) {
        cellsToPrepare_.remove(reuseIdentifier);
        return;
    }
    cellsToPrepare_.insert(reuseIdentifier, count);
    if (isVisible())
        queuePrefetch();
}

void TableView::makePreparedCells() {
    for (auto it = cellsToPrepare_.begin(); it != cellsToPrepare_.end();) {
        int have = int(reusePool_.value(it.key()).size());
        for (const TableViewCell* cell : std::as_const(visible_))
            have += cell->reuseIdentifier() == it.key() ? 1 : 0;
        if (have >= it.value()) {
            it = cellsToPrepare_.erase(it);
            continue;
        }
        const qint64 spent = rowWorkThisFrame();
        if (spent > 0 && spent + rowPrepareNs_ > frameRowBudgetNs) {
            prefetchInNextFrame();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        // Made as a dequeued cell is, then kept for the rows to come.
        TableViewCell* cell = makeCell(it.key());
        if (!cell) {
            it = cellsToPrepare_.erase(it);
            continue;
        }
        reusePool_[it.key()].push_back(cell);
        chargeRowWork(clock.nsecsElapsed());
    }
}

void TableView::prefetch() {
    prefetchQueued_ = false;
    if (!isVisible() || inRelayout_)
        return;
    const int width = viewportWidth();
    const auto [bandFirst, bandLast] = bandRows();
    // The near rows go first, then the rest of the band; in each, the rows below the viewport
    // first (the usual direction of reading), then those above. While a scroll is on, the near rows
    // are those its next step brings in at its pace (a step as long as the last); otherwise the
    // near half of the band.
    int nearFirst = 0;
    int nearLast = -1;
    std::vector<int> order;
    if (!rows_.empty()) {
        const qint64 header = headerHeight();
        const int reach = scrollFrameSoFar() > 0 ? std::min(scrollStep_, prefetchDistance()) : prefetchDistance() / 2;
        nearFirst = rowIndexAtContentY(std::max<qint64>(0, qint64(scrollY_) - reach - header));
        nearLast = rowIndexAtContentY(std::max<qint64>(0, qint64(scrollY_) + viewport()->height() + reach - header));
        const int firstVisible = rowIndexAtContentY(std::max<qint64>(0, qint64(scrollY_) - header));
        for (int i = firstVisible; i <= std::min(bandLast, nearLast); ++i)
            order.push_back(i);
        for (int i = firstVisible - 1; i >= std::max(bandFirst, nearFirst); --i)
            order.push_back(i);
        for (int i = std::max(nearLast + 1, firstVisible); i <= bandLast; ++i)
            order.push_back(i);
        for (int i = std::min(nearFirst, firstVisible) - 1; i >= bandFirst; --i)
            order.push_back(i);
    }
    const auto isNear = [&](int index) { return index >= nearFirst && index <= nearLast; };
    // A step (a row's cell made and measured, that cell shown, or one part of it prepared: its
    // layout, a text laid out or painted into its picture) that would not fit in what is left of
    // the frame's budget waits for the next frame; so does a step for a row beyond the near ones
    // once the scrolling frame has taken its goal (scrollFrameGoalNs), paint included. The
    // first step of a round goes in a frame that has spent under half of the budget, so the rows
    // are prepared however much one of them costs. A rich row's preparation is thus spread over
    // the frames in steps of a fraction of a millisecond, and no frame takes a whole row's at once.
    int steps = 0;
    bool waiting = false;
    bool placed = false; // a cell was made or shown: the rows are laid out again after the round
    const auto fits = [&](qint64 estimateNs, int index) {
        const qint64 spent = rowWorkThisFrame();
        // Beyond its first step a round also stays within the pass's share of idle work, which
        // other idle work of the pass may have spent.
        if (steps > 0 && !idle_slice::fits(estimateNs)) {
            waiting = true;
            return false;
        }
        const bool inGoal = isNear(index) || scrollFrameSoFar() + estimateNs <= scrollFrameGoalNs;
        if ((spent + estimateNs <= frameRowBudgetNs && inGoal) || (steps == 0 && spent <= frameRowBudgetNs / 2))
            return true;
        waiting = true;
        return false;
    };
    const auto learn = [](qint64& estimateNs, qint64 cost) {
        estimateNs = estimateNs == 0 ? cost : (3 * estimateNs + cost) / 4;
    };
    const auto timed = [&](qint64& estimateNs, const auto& step) {
        QElapsedTimer clock;
        clock.start();
        step();
        const qint64 cost = clock.nsecsElapsed();
        chargeRowWork(cost);
        learn(estimateNs, cost);
        ++steps;
    };
    // The cell's parts, one a step, while they fit; true once none is left.
    const auto prepareParts = [&](int index, TableViewCell& cell) {
        for (;;) {
            if (!fits(partNs_, index))
                return false;
            QElapsedTimer clock;
            clock.start();
            const bool did = cell.prepareNextPartForDisplay();
            const qint64 cost = clock.nsecsElapsed();
            chargeRowWork(cost);
            if (!did)
                return true; // only looked: no step, and no lesson for the estimate
            learn(partNs_, cost);
            ++steps;
        }
    };
    const auto display = [&](int index, TableViewCell& cell) {
        const QString& id = rows_[size_t(index)].id;
        awaitingDisplay_.remove(id);
        // Placed now so it prepares at its size; relayout() below moves it if rows above it changed.
        timed(displayNs_, [&] { placeCell(index, cell, scrollY_, width); });
        placed = true;
        if (!prepareParts(index, cell))
            partsPending_.push_back(id);
    };
    // The rows shown ahead in an earlier frame finish their parts first, then the rows measured in
    // an earlier frame are shown, then new rows are made; near rows before far ones in each.
    std::vector<std::pair<int, QString>> pending;
    for (QString& id : std::exchange(partsPending_, {}))
        if (const TableViewCell* cell = visible_.value(id); cell && cell->isVisible())
            pending.emplace_back(indexOfId_.indexOf(id), std::move(id));
    std::stable_partition(pending.begin(), pending.end(), [&](const auto& p) { return isNear(p.first); });
    for (const auto& [index, id] : pending)
        if (!prepareParts(index, *visible_.value(id)))
            partsPending_.push_back(id);
    std::vector<std::pair<int, QString>> awaiting;
    for (const QString& id : std::as_const(awaitingDisplay_))
        awaiting.emplace_back(indexOfId_.indexOf(id), id);
    std::stable_partition(awaiting.begin(), awaiting.end(), [&](const auto& p) { return isNear(p.first); });
    for (const auto& [index, id] : awaiting) {
        TableViewCell* cell = visible_.value(id);
        if (!cell || index < 0 || cell->isVisible()) {
            awaitingDisplay_.remove(id);
            continue;
        }
        if (fits(displayNs_, index))
            display(index, *cell);
    }
    for (int index : order) {
        const QString& id = rows_[size_t(index)].id;
        if (visible_.contains(id))
            continue;
        if (!fits(rowPrepareNs_, index))
            continue;
        TableViewCell* cell = nullptr;
        timed(rowPrepareNs_, [&] {
            cell = takeCell(index);
            if (cell)
                measureRow(index, *cell, width);
        });
        if (!cell) {
            --steps; // nothing was made: no layout to do for it
            continue;
        }
        placed = true;
        // Until it is shown, the cell waits hidden at its row (see placeCell).
        awaitingDisplay_.insert(id);
        if (fits(displayNs_, index))
            display(index, *cell);
    }
    if (!waiting && !cellsToPrepare_.isEmpty())
        makePreparedCells();
    if (waiting)
        prefetchInNextFrame();
    if (placed)
        relayout();
}

bool TableView::measureRow(int index, const TableViewCell& cell, int width) {
    Row& row = rows_[size_t(index)];
    if (row.measured)
        return false;
    const int height = std::max(0, cell.preferredHeight(width));
    ++measureCount_;
    storeHeight(row.id, width, height);
    row.measured = true;
    if (height == row.height)
        return false;
    // A row that was only estimated keeps its bottom edge where the reader saw it, unless the
    // anchor was set for its top (a scroll to the row, a restored place).
    if (row.id == anchor_.rowId && anchor_.offset > 0 && !anchorTopIsExact_)
        anchor_.offset = std::max(0, anchor_.offset + height - row.height);
    row.height = height;
    invalidateTopsFrom(index + 1);
    bandsStale_ = true;
    return true;
}

void TableView::placeCell(int index, TableViewCell& cell, qint64 contentY, int width) {
    if (reorder_.active && &cell == reorder_.cell) {
        cell.setGeometry(0, reorder_.cellTop, width, rows_[size_t(index)].height);
        return;
    }
    const QRect frame(0, int(headerHeight() + rowTop(index) - contentY), width, rows_[size_t(index)].height);
    cell.setGeometry(frame);
    if (cell.isVisible())
        return;
    // A cell made ahead and measured stays hidden until the prefetch shows it in a later frame,
    // unless its row has come into sight first.
    if (!awaitingDisplay_.isEmpty() && awaitingDisplay_.contains(rows_[size_t(index)].id)) {
        if (!frame.intersects(viewport()->rect()))
            return;
        awaitingDisplay_.remove(rows_[size_t(index)].id);
    }
    cell.show();
}

TableViewCell* TableView::takeCell(int index) {
    // With a reload queued the rows are those of before the data source changed: none is asked for.
    if (!dataSource_ || reloadQueued_ || index < 0 || index >= int(rows_.size()))
        return nullptr;
    const QScopedValueRollback asking(askingForCell_, true);
    const IndexPath path = pathForIndex(index);
    const QString id = rows_[size_t(index)].id;
    TableViewCell* cell = dataSource_->cellForRow(*this, path);
    if (!cell || cellRow_.contains(cell))
        return nullptr;
    if (cell->parentWidget() != viewport()) {
        cell->setParent(viewport());
        cell->installEventFilter(this);
    }
    // The rows changed under the data source's call (a batch update from inside it): the row asked
    // for is elsewhere or gone, and its cell goes back to the pool.
    if (index >= int(rows_.size()) || rows_[size_t(index)].id != id) {
        cell->hide();
        reusePool_[cell->reuseIdentifier()].push_back(cell);
        return nullptr;
    }
    visible_.insert(id, cell);
    cellRow_.insert(cell, id);
    cell->setSelected(!selectedId_.isEmpty() && id == selectedId_);
    cell->setHovered(!hoveredId_.isEmpty() && id == hoveredId_);
    if (delegate_)
        delegate_->willDisplayCell(*this, cell, path);
    return cell;
}

void TableView::recycle(const QString& id) {
    awaitingDisplay_.remove(id);
    if (!partsPending_.empty())
        std::erase(partsPending_, id);
    TableViewCell* cell = visible_.take(id);
    if (!cell)
        return;
    cellRow_.remove(cell);
    // The focus in a row that goes stays in the table, not on whatever follows in the window.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && cell->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    cell->hide();
    cell->setSelected(false);
    cell->setHovered(false);
    if (delegate_)
        delegate_->didEndDisplayingCell(*this, cell);
    reusePool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleAll() {
    const QList<QString> shown = visible_.keys();
    for (const QString& id : shown)
        recycle(id);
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
        for (auto it = visible_.cbegin(); it != visible_.cend() && focusedIndex < 0; ++it) {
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
    if (!anchor_.rowId.isEmpty() && !indexOfId_.contains(anchor_.rowId))
        anchor_ = {};
    if (!selectedId_.isEmpty() && !indexOfId_.contains(selectedId_))
        selectedId_.clear();
    focusRing_->refresh();
    relayout();
    if (TableViewCell* cell = focusedIndex >= 0 ? visible_.value(focusedRow) : nullptr) {
        const QList<QWidget*> widgets = cell->findChildren<QWidget*>();
        if (focusedIndex < widgets.size() && widgets[focusedIndex]->isVisible())
            widgets[focusedIndex]->setFocus(Qt::OtherFocusReason);
    }
}

void TableView::performBatchUpdates(const TableViewUpdates& updates) {
    // When the reader's row goes, the next row that stays takes its place, else the one before:
    // found now, among the rows as they are.
    QString anchorAfter, anchorBefore;
    if (const int oldAnchorIndex = anchor_.rowId.isEmpty() ? -1 : indexOfId_.indexOf(anchor_.rowId);
        oldAnchorIndex >= 0 && !updates.deletions.isEmpty()) {
        std::vector<int> deleted;
        for (const IndexPath& path : updates.deletions)
            deleted.push_back(flatIndex(path));
        std::sort(deleted.begin(), deleted.end());
        const auto isDeleted = [&](int i) { return std::binary_search(deleted.begin(), deleted.end(), i); };
        if (isDeleted(oldAnchorIndex)) {
            for (int i = oldAnchorIndex + 1; anchorAfter.isEmpty() && i < int(rows_.size()); ++i)
                if (!isDeleted(i))
                    anchorAfter = rows_[size_t(i)].id;
            for (int i = oldAnchorIndex - 1; anchorBefore.isEmpty() && i >= 0; --i)
                if (!isDeleted(i))
                    anchorBefore = rows_[size_t(i)].id;
        }
    }

    QSet<QString> reloaded;
    for (const IndexPath& path : updates.reloads) {
        const int index = flatIndex(path);
        if (index >= 0 && !reloaded.contains(rows_[size_t(index)].id)) {
            Row& row = rows_[size_t(index)];
            reloaded.insert(row.id);
            heightCache_.remove(row.id);
            recycle(row.id);
            // Measured again when it shows; until then it keeps the height it had, so the rows
            // below it keep their places unless its new content is taller or shorter.
            const int height = row.height;
            setStartingHeight(row, path, viewportWidth());
            if (!row.measured)
                row.height = height;
            if (row.height != height)
                invalidateTopsFrom(index + 1);
        }
    }

    const qsizetype expected = qsizetype(rows_.size()) - updates.deletions.size() + updates.insertions.size();
    if (!applyRowChangesInPlace(updates))
        rebuildRows();
    if (qsizetype(rows_.size()) != expected) {
        qCWarning(lcPlatform) << "TableView: batch update with" << updates.deletions.size() << "deletions and"
                              << updates.insertions.size() << "insertions gives" << rows_.size() << "rows; reloading";
        recycleAll();
    } else {
        const QList<QString> shown = visible_.keys();
        for (const QString& id : shown)
            if (!indexOfId_.contains(id))
                recycle(id);
    }

    if (!anchor_.rowId.isEmpty() && !indexOfId_.contains(anchor_.rowId)) {
        if (!anchorAfter.isEmpty() && indexOfId_.contains(anchorAfter))
            anchor_ = {anchorAfter, 0};
        else if (!anchorBefore.isEmpty() && indexOfId_.contains(anchorBefore))
            anchor_ = {anchorBefore, 0};
        else
            anchor_ = {};
    }
    if (!selectedId_.isEmpty() && !indexOfId_.contains(selectedId_))
        selectedId_.clear();
    focusRing_->refresh();
    if (prefetcher_ && isVisible()) {
        std::vector<int> inserted;
        for (const IndexPath& path : updates.insertions)
            inserted.push_back(flatIndex(path));
        askToPrefetch(inserted);
    }
    relayout();
}

void TableView::insertRows(const QList<IndexPath>& paths) {
    performBatchUpdates({.insertions = paths});
}

void TableView::deleteRows(const QList<IndexPath>& paths) {
    performBatchUpdates({.deletions = paths});
}

void TableView::reloadRows(const QList<IndexPath>& paths) {
    performBatchUpdates({.reloads = paths});
}

void TableView::moveRow(IndexPath from, IndexPath to) {
    performBatchUpdates({.moves = {{from, to}}});
}

void TableView::invalidateRowHeights() {
    heightCache_.clear();
    measuredWidth_ = -1;
    forgetHeaderAndFooterHeights();
    relayout();
}

void TableView::reloadDataRemeasuredSoon() {
    if (std::exchange(remeasureQueued_, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            remeasureQueued_ = false;
            heightCache_.clear();
            measuredWidth_ = -1;
            forgetHeaderAndFooterHeights();
            reloadData();
        },
        Qt::QueuedConnection);
}

// ---- queries -----------------------------------------------------------------------------------

std::optional<IndexPath> TableView::indexPathAt(const QPoint& viewportPoint) const {
    ensureTops();
    const qint64 y = qint64(scrollY_) + viewportPoint.y() - headerHeight();
    if (rows_.empty() || y < 0 || y >= tops_.back() || viewportPoint.x() < 0 || viewportPoint.x() >= viewportWidth())
        return std::nullopt;
    const int index = rowIndexAtContentY(y);
    if (y < tops_[size_t(index)] || y >= tops_[size_t(index)] + rows_[size_t(index)].height)
        return std::nullopt; // a section's header or footer band
    return pathForIndex(index);
}

QRect TableView::rectForRow(IndexPath path) const {
    const int index = flatIndex(path);
    if (index < 0)
        return {};
    return QRect(0, int(headerHeight() + rowTop(index) - scrollY_), viewportWidth(), rows_[size_t(index)].height);
}

TableViewCell* TableView::cellForRow(IndexPath path) const {
    const int index = flatIndex(path);
    return index < 0 ? nullptr : visible_.value(rows_[size_t(index)].id);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    const auto found = cellRow_.constFind(const_cast<TableViewCell*>(cell));
    if (found == cellRow_.constEnd())
        return std::nullopt;
    return indexPathForIdentifier(*found);
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const {
    QList<int> indexes;
    const QRect shown = viewport()->rect();
    for (auto it = visible_.cbegin(); it != visible_.cend(); ++it) {
        const int index = indexOfId_.indexOf(it.key());
        if (index >= 0 && rectForRow(pathForIndex(index)).intersects(shown))
            indexes.append(index);
    }
    std::sort(indexes.begin(), indexes.end());
    QList<IndexPath> paths;
    for (int index : indexes)
        paths.append(pathForIndex(index));
    return paths;
}

QList<TableViewCell*> TableView::visibleCells() const {
    QList<TableViewCell*> cells;
    for (const IndexPath& path : indexPathsForVisibleRows())
        cells.append(cellForRow(path));
    return cells;
}

QString TableView::identifierForRow(IndexPath path) const {
    const int index = flatIndex(path);
    return index < 0 ? QString() : rows_[size_t(index)].id;
}

std::optional<IndexPath> TableView::indexPathForIdentifier(const QString& rowId) const {
    const int index = indexOfId_.indexOf(rowId);
    if (index < 0)
        return std::nullopt;
    return pathForIndex(index);
}

// ---- selection and hover -----------------------------------------------------------------------

std::optional<IndexPath> TableView::selectedRow() const {
    return selectedId_.isEmpty() ? std::nullopt : indexPathForIdentifier(selectedId_);
}

void TableView::selectRow(std::optional<IndexPath> path) {
    const QString id = path ? identifierForRow(*path) : QString();
    if (TableViewCell* old = visible_.value(selectedId_))
        old->setSelected(false);
    selectedId_ = id;
    if (TableViewCell* cell = visible_.value(selectedId_))
        cell->setSelected(true);
    focusRing_->refresh();
}

std::optional<IndexPath> TableView::hoveredRow() const {
    return hoveredId_.isEmpty() ? std::nullopt : indexPathForIdentifier(hoveredId_);
}

void TableView::setHoveredId(const QString& id) {
    if (id == hoveredId_)
        return;
    if (TableViewCell* old = visible_.value(hoveredId_))
        old->setHovered(false);
    hoveredId_ = id;
    if (TableViewCell* cell = visible_.value(hoveredId_))
        cell->setHovered(true);
}

void TableView::updateHover() {
    if (!viewport()->underMouse())
        return;
    const auto path = indexPathAt(viewport()->mapFromGlobal(QCursor::pos()));
    setHoveredId(path ? identifierForRow(*path) : QString());
}

// ---- events ------------------------------------------------------------------------------------

void TableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void TableView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // While hidden, the header and footer could change without telling the viewport.
    forgetHeaderAndFooterHeights();
    relayout();
}

void TableView::scrollContentsBy(int dx, int dy) {
    if (settingScroll_)
        return;
    // A scroll after the last frame's paint begins a frame.
    if (!scrollFrame_.isValid() || scrollFramePainted_) {
        scrollFrame_.start();
        scrollFramePainted_ = false;
        scrollStep_ = 0;
    }
    scrollStep_ += std::abs(dy);
    // Moves the shown cells and blits what stays visible; relayout then only fills the edge.
    viewport()->scroll(dx, dy);
    anchorAtContentY(verticalScrollBar()->value());
    pinnedToBottom_ = bottomAnchored_ && verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    relayout();
    if (delegate_)
        delegate_->didScroll(*this);
    emit scrolled();
}

void TableView::framePainted() {
    // A frame is shown: the next one has its budget for rows, and what waited for it goes on.
    startNewFrame();
    scrollFramePainted_ = true;
    if (std::exchange(prefetchWaitsForFrame_, false))
        queuePrefetch();
    if (prefetchQueued_ && !prefetchPostedByPaint_) {
        prefetchPostedByPaint_ = true;
        QTimer::singleShot(0, this, [this, ticket = prefetchTicket_] {
            prefetchPostedByPaint_ = false;
            runQueuedPrefetch(ticket);
        });
    }
}

bool TableView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        const bool handled = QAbstractScrollArea::viewportEvent(event);
        framePainted();
        return handled;
    }
    if (event->type() == QEvent::Leave)
        setHoveredId(QString());
    // A child of the viewport changed its size hint, perhaps the header or footer: read their
    // heights again at the next layout.
    else if (event->type() == QEvent::LayoutRequest)
        forgetHeaderAndFooterHeights();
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
    if (reorderMouseRelease(event)) {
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
    if (!reorderMouseMove(event))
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
        framePainted();
    else if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        auto* cell = qobject_cast<TableViewCell*>(watched);
        const auto found = cell ? cellRow_.constFind(cell) : cellRow_.constEnd();
        if (found != cellRow_.constEnd()) {
            if (event->type() == QEvent::Enter)
                setHoveredId(*found);
            else if (hoveredId_ == *found)
                setHoveredId(QString());
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace nuvra::kit
