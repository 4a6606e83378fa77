#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace nuvra::kit {

class TableViewCell;
class TableViewHeaderFooterView;

// The cells of a table: the factories by reuse identifier, the recycled cells waiting to be handed
// out again, and the cells shown for rows (row id -> cell and back); and the same pool for section
// header and footer views. Cells and views live as children of the viewport, which deletes those
// still there when it goes; the pool deletes only the recycled ones it is told to flush or whose
// factory is replaced. Main thread only.
class CellPool {
public:
    using CellFactory = std::function<TableViewCell*()>;
    using HeaderFooterFactory = std::function<TableViewHeaderFooterView*()>;

    // Cells are made children of `viewport`, with `cellEvents` watching their events.
    CellPool(QWidget* viewport, QObject* cellEvents) : viewport_(viewport), cellEvents_(cellEvents) {}

    // Registering a factory again drops that identifier's recycled cells.
    void registerCell(const QString& reuseIdentifier, CellFactory factory);
    bool hasFactory(const QString& reuseIdentifier) const { return factories_.contains(reuseIdentifier); }
    // A recycled cell (prepareForReuse() called) or a new one; nullptr, with a warning, for an
    // identifier never registered.
    TableViewCell* dequeue(const QString& reuseIdentifier);
    // A new cell of that identifier from its factory, parented, hidden and polished; null if none.
    TableViewCell* make(const QString& reuseIdentifier);
    // A cell the data source made itself becomes a child of the viewport, watched.
    void adopt(TableViewCell& cell) const;
    // Back among the recycled cells of its identifier (hidden by the caller).
    void putBack(TableViewCell* cell);
    void putBack(const QString& reuseIdentifier, TableViewCell* cell) { reusePool_[reuseIdentifier].push_back(cell); }
    // Cells of that identifier recycled or shown.
    int countOf(const QString& reuseIdentifier) const;
    int recycledCount() const;

    // The cells shown for rows.
    const QHash<QString, TableViewCell*>& shown() const { return visible_; }
    TableViewCell* cellFor(const QString& rowId) const { return visible_.value(rowId); }
    bool isShown(const QString& rowId) const { return visible_.contains(rowId); }
    bool isShown(const TableViewCell* cell) const { return cellRow_.contains(const_cast<TableViewCell*>(cell)); }
    // The row a shown cell is for; null for any other cell.
    const QString* rowOf(const TableViewCell* cell) const;
    void show(const QString& rowId, TableViewCell* cell);
    // The row's cell, no longer shown for it; null when it had none.
    TableViewCell* takeShown(const QString& rowId);
    // Deletes every recycled cell (the shown ones were recycled first).
    void flushCells();

    void registerHeaderFooterView(const QString& reuseIdentifier, HeaderFooterFactory factory);
    TableViewHeaderFooterView* dequeueHeaderFooterView(const QString& reuseIdentifier);
    // Puts a section view that left sight back in its pool, or deletes it when it is not pooled.
    void release(QWidget* view);
    int headerFooterPoolSize() const;
    // Deletes every pooled section view.
    void flushHeaderFooterViews();

private:
    QWidget* viewport_;
    QObject* cellEvents_;
    QHash<QString, CellFactory> factories_;
    QHash<QString, std::vector<TableViewCell*>> reusePool_;
    QHash<QString, TableViewCell*> visible_; // row id -> cell
    QHash<TableViewCell*, QString> cellRow_; // cell -> row id, for visible cells
    QHash<QString, HeaderFooterFactory> headerFooterFactories_;
    QHash<QString, std::vector<TableViewHeaderFooterView*>> headerFooterPool_;
};

} // namespace nuvra::kit
