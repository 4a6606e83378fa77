// Drag to reorder rows of TableView: a press on a movable row followed by a drag lifts its cell,
// which follows the pointer, across sections too; a line shows where it lands; held near an edge
// the table scrolls under it; the drop hands the move to the data source and then moves the row.
// Escape puts it back.
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/TableViewHeaderFooterView.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <algorithm>

namespace nuvra::kit {

namespace {
constexpr int kIndicatorHeight = 2;
// The edge zones where a held drag scrolls, and the fastest step (pixels per tick).
constexpr int kAutoScrollZone = 48;
constexpr int kAutoScrollMaxStep = 24;
constexpr int kAutoScrollInterval = 16;
} // namespace

qint64 TableView::sectionContentTop(int section) const {
    ensureTops();
    return sectionBands_.empty() ? tops_[size_t(sectionStarts_[size_t(section)])] : sectionTops_[size_t(section)];
}

std::optional<IndexPath> TableView::reorderTarget() const {
    const int from = indexOfId_.indexOf(reorder_.rowId);
    if (from < 0 || !reorder_.cell || sectionStarts_.empty())
        return std::nullopt;
    const int center = reorder_.cellTop + rows_[size_t(from)].height / 2;
    // The section under the lifted row's centre: the last one starting above it.
    const int header = headerHeight();
    int section = 0;
    for (int s = 1; s < numberOfSections(); ++s)
        if (header + sectionContentTop(s) - scrollY_ <= center)
            section = s;
    const int start = sectionStarts_[size_t(section)];
    const int end = start + numberOfRows(section);
    int above = 0;
    for (int index = start; index < end; ++index) {
        if (index == from)
            continue;
        if (rectForRow(pathForIndex(index)).center().y() >= center)
            break;
        ++above;
    }
    return IndexPath{section, above};
}

int TableView::autoScrollSpeed(int y) const {
    const int height = viewport()->height();
    const int zone = std::min(kAutoScrollZone, height / 4);
    if (zone <= 0)
        return 0;
    // Deeper into the zone (or beyond the edge) is faster.
    const auto step = [zone](int depth) { return std::max(1, kAutoScrollMaxStep * std::min(depth, zone) / zone); };
    if (y < zone && scrollY_ > 0)
        return -step(zone - y);
    if (y >= height - zone && scrollY_ < contentHeight() - height)
        return step(y - (height - zone) + 1);
    return 0;
}

void TableView::autoScrollStep() {
    if (!reorder_.active) {
        autoScrollTimer_.stop();
        return;
    }
    const int speed = autoScrollSpeed(reorder_.position.y());
    if (speed == 0) {
        autoScrollTimer_.stop();
        return;
    }
    const int maxY = std::max(0, contentHeight() - viewport()->height());
    anchorAtContentY(std::clamp(scrollY_ + speed, 0, maxY));
    relayout();
    updateReorder(reorder_.position);
    if (delegate_)
        delegate_->didScroll(*this);
    emit scrolled();
}

void TableView::updateReorder(QPoint position) {
    reorder_.position = position;
    const int from = indexOfId_.indexOf(reorder_.rowId);
    if (from < 0 || !reorder_.cell) {
        cancelReorder();
        return;
    }
    const int height = rows_[size_t(from)].height;
    reorder_.cellTop = std::clamp(position.y() - reorder_.grabOffset, -height / 2, viewport()->height() - height / 2);
    reorder_.cell->move(0, reorder_.cellTop);

    // The line goes over the row the lifted one would land before, else under the section's last
    // row, else (an empty section) under its header band.
    const auto target = reorderTarget();
    if (!target)
        return;
    const int start = sectionStarts_[size_t(target->section)];
    const int end = start + numberOfRows(target->section);
    int lineY = int(headerHeight() + sectionContentTop(target->section) - scrollY_);
    if (!sectionBands_.empty())
        lineY += sectionBands_[size_t(target->section)].header;
    int passed = 0;
    for (int index = start; index < end; ++index) {
        if (index == from)
            continue;
        const QRect rect = rectForRow(pathForIndex(index));
        if (passed == target->row) {
            lineY = rect.top();
            break;
        }
        lineY = rect.bottom() + 1;
        ++passed;
    }
    if (reorder_.indicator) {
        reorder_.indicator->setGeometry(0, lineY - kIndicatorHeight / 2, viewportWidth(), kIndicatorHeight);
        reorder_.indicator->show();
        reorder_.indicator->raise();
    }
    reorder_.cell->raise(); // over the line and the rows it passes
    if (autoScrollSpeed(position.y()) != 0) {
        if (!autoScrollTimer_.isActive())
            autoScrollTimer_.start(kAutoScrollInterval);
    } else {
        autoScrollTimer_.stop();
    }
}

bool TableView::reorderMouseMove(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    const QPoint position = event->position().toPoint();
    if (!reorder_.active) {
        if (!reorderingEnabled_ || pressedId_.isEmpty() || !dataSource_)
            return false;
        if ((position - pressPosition_).manhattanLength() < QApplication::startDragDistance())
            return false;
        const auto path = indexPathForIdentifier(pressedId_);
        TableViewCell* cell = visible_.value(pressedId_);
        if (!path || !cell || !dataSource_->canMoveRow(*this, *path))
            return false;
        const QRect rect = rectForRow(*path);
        reorder_.active = true;
        reorder_.rowId = pressedId_;
        reorder_.grabOffset = pressPosition_.y() - rect.top();
        reorder_.cell = cell;
        auto* indicator = new QWidget(viewport());
        indicator->setAutoFillBackground(true);
        indicator->setBackgroundRole(QPalette::Highlight);
        reorder_.indicator = indicator;
        // Lifted, the cell hides the rows it passes over and casts a shadow on them.
        reorder_.cellFilledBackground = cell->autoFillBackground();
        cell->setAutoFillBackground(true);
        auto* shadow = new QGraphicsDropShadowEffect;
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 80));
        cell->setGraphicsEffect(shadow);
    }
    updateReorder(position);
    return true;
}

bool TableView::reorderMouseRelease(QMouseEvent* event) {
    if (!reorder_.active)
        return false;
    if (event->button() != Qt::LeftButton)
        return true;
    const int from = indexOfId_.indexOf(reorder_.rowId);
    const auto target = reorderTarget();
    cancelReorder();
    if (from < 0 || !target || !dataSource_)
        return true;
    const IndexPath fromPath = pathForIndex(from);
    if (*target == fromPath)
        return true;
    dataSource_->moveRow(*this, fromPath, *target);
    performBatchUpdates({.moves = {{fromPath, *target}}});
    return true;
}

void TableView::cancelReorder() {
    autoScrollTimer_.stop();
    if (reorder_.indicator)
        delete reorder_.indicator.data();
    if (reorder_.cell) {
        reorder_.cell->setGraphicsEffect(nullptr);
        reorder_.cell->setAutoFillBackground(reorder_.cellFilledBackground);
    }
    reorder_ = ReorderDrag();
    relayout();
}

// ---- the reuse pool ----------------------------------------------------------------------------

void TableView::flushReusePool() {
    recycleAll();
    for (auto& pool : reusePool_)
        for (TableViewCell* cell : pool)
            delete cell;
    reusePool_.clear();
    dropSectionViews();
    for (auto& pool : headerFooterPool_)
        for (TableViewHeaderFooterView* view : pool)
            delete view;
    headerFooterPool_.clear();
    relayout();
}

int TableView::reusePoolSize() const {
    int size = 0;
    for (const auto& pool : reusePool_)
        size += int(pool.size());
    return size;
}

} // namespace nuvra::kit
