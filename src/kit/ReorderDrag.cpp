/*
 * Moves a table row by dragging its cell. mouseMove() lifts the cell once the pointer has gone far
 * enough and the data source agrees; update() then places the cell, shows the drop line and starts
 * or stops the auto-scroll timer, whose ticks call update() again. mouseRelease() reads the
 * landing place, ends the lift through cancel() and applies the move. The lifted row is remembered
 * by identifier and its index path looked up afresh at each step, and a lift ends early if the row
 * or its cell is gone.
 */
#include "kit/ReorderDrag.h"

#include "kit/TableView.h"
#include "kit/TableViewCell.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <algorithm>

namespace nuvra::kit {

namespace {
constexpr int kDropLineHeight = 2;
// The edge zones where a held drag scrolls, and the fastest step (pixels per tick).
constexpr int kAutoScrollZone = 48;
constexpr int kAutoScrollMaxStep = 24;
// In milliseconds: with the fastest step of 24 pixels, about 1500 pixels a second.
constexpr int kAutoScrollInterval = 16;
} // namespace

ReorderDrag::ReorderDrag(TableView& table, Host& host) : QObject(&table), table_(table), host_(host) {
    connect(&autoScrollTimer_, &QTimer::timeout, this, &ReorderDrag::autoScrollStep);
}

bool ReorderDrag::isLifted(const TableViewCell& cell) const {
    return active_ && &cell == cell_;
}

// The row in the result counts the section's rows without the lifted one, so it is the index after
// the move. With rows 40 high from the top and row 1 lifted to a centre of 130, rows 0 and 2
// (centres 19 and 99) lie above it and row 3 (139) does not: the result is row 2.
std::optional<IndexPath> ReorderDrag::target() const {
    const auto from = table_.indexPathForIdentifier(rowId_);
    if (!from || !cell_ || table_.numberOfSections() == 0)
        return std::nullopt;
    const int center = cellTop_ + table_.rectForRow(*from).height() / 2;
    // The section under the lifted row's centre: the last one starting above it.
    int section = 0;
    // Starting at 1 leaves section 0 as the answer when the centre is above every header.
    for (int s = 1; s < table_.numberOfSections(); ++s)
        if (host_.sectionViewportTop(s) <= center)
            section = s;
    int above = 0;
    for (int row = 0; row < table_.numberOfRows(section); ++row) {
        const IndexPath path{section, row};
        if (path == *from)
            continue;
        if (table_.rectForRow(path).center().y() >= center)
            break;
        ++above;
    }
    return IndexPath{section, above};
}

// Pixels to scroll per tick, negative towards the top, and 0 outside the zones or when the content
// can go no further that way. In a viewport 400 high the zone is 48: y 47 gives -1, y 24 gives
// -12, y 0 or less gives -24.
int ReorderDrag::autoScrollSpeed(int y) const {
    const int height = table_.viewport()->height();
    // A quarter of the height at most, so in a low viewport the two zones never meet.
    const int zone = std::min(kAutoScrollZone, height / 4);
    if (zone <= 0)
        return 0;
    // Deeper into the zone (or beyond the edge) is faster.
    const auto step = [zone](int depth) { return std::max(1, kAutoScrollMaxStep * std::min(depth, zone) / zone); };
    if (y < zone && table_.contentOffset() > 0)
        return -step(zone - y);
    if (y >= height - zone && table_.contentOffset() < table_.contentHeight() - height)
        return step(y - (height - zone) + 1);
    return 0;
}

void ReorderDrag::autoScrollStep() {
    if (!active_) {
        autoScrollTimer_.stop();
        return;
    }
    const int speed = autoScrollSpeed(position_.y());
    if (speed == 0) {
        autoScrollTimer_.stop();
        return;
    }
    host_.autoScrollBy(speed);
    // The pointer is still but the rows have moved beneath it, so the landing place and the line
    // are worked out again.
    update(position_);
    host_.reportAutoScroll();
}

int ReorderDrag::dropLineY(IndexPath target, IndexPath from) const {
    // Over the row the lifted one would land before, else under the section's last row, else (an
    // empty section) under its header band.
    int lineY = int(host_.sectionViewportTop(target.section)) + host_.sectionHeaderBandHeight(target.section);
    int passed = 0;
    for (int row = 0; row < table_.numberOfRows(target.section); ++row) {
        const IndexPath path{target.section, row};
        if (path == from)
            continue;
        const QRect rect = table_.rectForRow(path);
        // target.row leaves out the lifted row, and so does passed. For row 1 landing at 2, rows 0
        // and 2 are passed and the line goes to the top of row 3.
        if (passed == target.row)
            return rect.top();
        lineY = rect.bottom() + 1;
        ++passed;
    }
    return lineY;
}

void ReorderDrag::update(QPoint position) {
    position_ = position;
    const auto from = table_.indexPathForIdentifier(rowId_);
    if (!from || !cell_) {
        cancel();
        return;
    }
    const int height = table_.rectForRow(*from).height();
    // Keeps half the row in view at either end: height 40 in a viewport of 400 allows tops from
    // -20 to 380.
    cellTop_ = std::clamp(position.y() - grabOffset_, -height / 2, table_.viewport()->height() - height / 2);
    cell_->move(0, cellTop_);

    const auto landing = target();
    if (!landing)
        return;
    const int lineY = dropLineY(*landing, *from);
    if (indicator_) {
        // Centred on the boundary, one pixel on each side of it.
        indicator_->setGeometry(0, lineY - kDropLineHeight / 2, table_.viewport()->width(), kDropLineHeight);
        indicator_->show();
        indicator_->raise();
    }
    cell_->raise(); // over the line and the rows it passes
    if (autoScrollSpeed(position.y()) != 0) {
        // A running timer is not restarted, since moves arriving faster than the interval would
        // keep putting the tick off.
        if (!autoScrollTimer_.isActive())
            autoScrollTimer_.start(kAutoScrollInterval);
    } else {
        autoScrollTimer_.stop();
    }
}

void ReorderDrag::lift(TableViewCell& cell, const QString& rowId, int grabOffset) {
    active_ = true;
    rowId_ = rowId;
    grabOffset_ = grabOffset;
    cell_ = &cell;
    auto* indicator = new QWidget(table_.viewport());
    indicator->setAutoFillBackground(true);
    indicator->setBackgroundRole(QPalette::Highlight);
    // The line stays hidden until update() has a landing place for it.
    indicator_ = indicator;
    // Lifted, the cell hides the rows it passes over and casts a shadow on them.
    cellFilledBackground_ = cell.autoFillBackground();
    cell.setAutoFillBackground(true);
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 80));
    cell.setGraphicsEffect(shadow);
}

// Returns whether the drag used the event; false leaves it to the caller.
bool ReorderDrag::mouseMove(QMouseEvent* event, const QString& pressedId, QPoint pressPosition) {
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    const QPoint position = event->position().toPoint();
    if (!active_) {
        TableViewDataSource* dataSource = table_.dataSource();
        if (!enabled_ || pressedId.isEmpty() || !dataSource)
            return false;
        if ((position - pressPosition).manhattanLength() < QApplication::startDragDistance())
            return false;
        const auto path = table_.indexPathForIdentifier(pressedId);
        TableViewCell* cell = path ? table_.cellForRow(*path) : nullptr;
        if (!path || !cell || !dataSource->canMoveRow(table_, *path))
            return false;
        // Measured from the press, not from the current position, so the row keeps its place under
        // the pointer: a press at 90 on a row starting at 80 gives 10.
        lift(*cell, pressedId, pressPosition.y() - table_.rectForRow(*path).top());
    }
    update(position);
    return true;
}

bool ReorderDrag::mouseRelease(QMouseEvent* event) {
    if (!active_)
        return false;
    // Another button's release is swallowed and the drag goes on.
    if (event->button() != Qt::LeftButton)
        return true;
    // Both are read before cancel(), which clears the identifier, the cell and its top that they
    // depend on.
    const auto from = table_.indexPathForIdentifier(rowId_);
    const auto landing = target();
    cancel();
    TableViewDataSource* dataSource = table_.dataSource();
    if (!from || !landing || !dataSource)
        return true;
    if (*landing == *from)
        return true;
    dataSource->moveRow(table_, *from, *landing);
    table_.performBatchUpdates({.moves = {{*from, *landing}}});
    return true;
}

void ReorderDrag::cancel() {
    autoScrollTimer_.stop();
    if (indicator_)
        delete indicator_.data();
    if (cell_) {
        // The cell owns its effect, so setting null also deletes the shadow.
        cell_->setGraphicsEffect(nullptr);
        cell_->setAutoFillBackground(cellFilledBackground_);
    }
    active_ = false;
    rowId_.clear();
    grabOffset_ = 0;
    cellTop_ = 0;
    cell_ = nullptr;
    indicator_ = nullptr;
    position_ = QPoint();
    cellFilledBackground_ = false;
    // Comes last, when isLifted() no longer holds for the cell, so the host lays out its rows with
    // none lifted.
    host_.layOutRows();
}

} // namespace nuvra::kit
