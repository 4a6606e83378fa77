/*
 * Hands out table cells and section views from stacks kept by reuse identifier, falling back to a
 * registered factory when a stack is empty. A shown cell is tracked in two hashes, row to cell and
 * cell to row, which show() and takeShown() change together. The usual round for a cell is
 * dequeue(), show(), takeShown() and putBack(), with hiding left to the caller. Section views take
 * a shorter round, dequeueHeaderFooterView() and release(), and are not tracked while in use.
 */
#include "kit/CellPool.h"

#include "platform/LogCategories.h"
#include "kit/TableViewCell.h"
#include "kit/TableViewHeaderFooterView.h"

#include <algorithm>

namespace nuvra::kit {

void CellPool::registerCell(const QString& reuseIdentifier, CellFactory factory) {
    // Asked before insert(), after which a new identifier would look registered too. Cells of the
    // old factory that are on show are left alone.
    const bool replacing = factories_.contains(reuseIdentifier);
    factories_.insert(reuseIdentifier, std::move(factory));
    if (replacing)
        for (TableViewCell* cell : reusePool_.take(reuseIdentifier))
            delete cell;
}

TableViewCell* CellPool::dequeue(const QString& reuseIdentifier) {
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
    return make(reuseIdentifier);
}

TableViewCell* CellPool::make(const QString& reuseIdentifier) {
    const auto factory = factories_.constFind(reuseIdentifier);
    TableViewCell* cell = factory == factories_.constEnd() ? nullptr : (*factory)();
    if (!cell)
        return nullptr;
    cell->setParent(viewport_);
    cell->installEventFilter(cellEvents_);
    // An explicit hide keeps the viewport's own show() from showing the cell before it has a row
    // and a place.
    cell->hide();
    // The cell is complete here: polishing it now gives it its final style (and a themed cell its
    // theme and text size) before it is filled and measured.
    cell->ensurePolished();
    return cell;
}

void CellPool::adopt(TableViewCell& cell) const {
    // The parent tells whether the cell is known: one from make() already has the viewport and its
    // event filter, so it passes through unchanged.
    if (cell.parentWidget() != viewport_) {
        cell.setParent(viewport_);
        cell.installEventFilter(cellEvents_);
    }
}

// A cell goes back once per takeShown(): unlike release(), this does not look for duplicates, and
// a second entry would hand one widget to two rows.
void CellPool::putBack(TableViewCell* cell) {
    reusePool_[cell->reuseIdentifier()].push_back(cell);
}

int CellPool::countOf(const QString& reuseIdentifier) const {
    // value() gives an empty list for an unknown identifier without adding an entry. With 2 cells
    // recycled and 3 shown the result is 5.
    int have = int(reusePool_.value(reuseIdentifier).size());
    for (const TableViewCell* cell : std::as_const(visible_))
        have += cell->reuseIdentifier() == reuseIdentifier ? 1 : 0;
    return have;
}

int CellPool::recycledCount() const {
    int size = 0;
    for (const auto& pool : reusePool_)
        size += int(pool.size());
    return size;
}

// The pointer leads into the hash itself, so it holds until cellRow_ next changes; copy the id
// before calling show() or takeShown().
const QString* CellPool::rowOf(const TableViewCell* cell) const {
    const auto found = cellRow_.constFind(const_cast<TableViewCell*>(cell));
    return found == cellRow_.constEnd() ? nullptr : &*found;
}

// The row must have no cell yet: insert() would replace the row's entry while the old cell kept
// its own in cellRow_.
void CellPool::show(const QString& rowId, TableViewCell* cell) {
    visible_.insert(rowId, cell);
    cellRow_.insert(cell, rowId);
}

TableViewCell* CellPool::takeShown(const QString& rowId) {
    TableViewCell* cell = visible_.take(rowId);
    if (cell)
        cellRow_.remove(cell);
    return cell;
}

void CellPool::flushCells() {
    for (auto& pool : reusePool_)
        for (TableViewCell* cell : pool)
            delete cell;
    reusePool_.clear();
}

// ---- section views -----------------------------------------------------------------------------

void CellPool::registerHeaderFooterView(const QString& reuseIdentifier, HeaderFooterFactory factory) {
    const bool replacing = headerFooterFactories_.contains(reuseIdentifier);
    headerFooterFactories_.insert(reuseIdentifier, std::move(factory));
    if (replacing)
        for (TableViewHeaderFooterView* view : headerFooterPool_.take(reuseIdentifier))
            delete view;
}

TableViewHeaderFooterView* CellPool::dequeueHeaderFooterView(const QString& reuseIdentifier) {
    auto pool = headerFooterPool_.find(reuseIdentifier);
    if (pool != headerFooterPool_.end() && !pool->empty()) {
        TableViewHeaderFooterView* view = pool->back();
        pool->pop_back();
        view->prepareForReuse();
        return view;
    }
    const auto factory = headerFooterFactories_.constFind(reuseIdentifier);
    if (factory == headerFooterFactories_.constEnd()) {
        qCWarning(lcPlatform) << "TableView: no header or footer view registered for" << reuseIdentifier;
        return nullptr;
    }
    TableViewHeaderFooterView* view = (*factory)();
    if (!view)
        return nullptr;
    view->setParent(viewport_);
    view->hide();
    view->ensurePolished();
    return view;
}

void CellPool::release(QWidget* view) {
    if (!view)
        return;
    auto* reusable = qobject_cast<TableViewHeaderFooterView*>(view);
    // Only views of a registered identifier go back; a view the delegate made itself is deleted.
    if (!reusable || !headerFooterFactories_.contains(reusable->reuseIdentifier())) {
        delete view;
        return;
    }
    view->hide();
    auto& pool = headerFooterPool_[reusable->reuseIdentifier()];
    // A view released twice is pooled once, so two sections cannot be handed the same widget.
    if (std::find(pool.begin(), pool.end(), reusable) == pool.end())
        pool.push_back(reusable);
}

int CellPool::headerFooterPoolSize() const {
    int size = 0;
    for (const auto& pool : headerFooterPool_)
        size += int(pool.size());
    return size;
}

void CellPool::flushHeaderFooterViews() {
    for (auto& pool : headerFooterPool_)
        for (TableViewHeaderFooterView* view : pool)
            delete view;
    headerFooterPool_.clear();
}

} // namespace nuvra::kit
