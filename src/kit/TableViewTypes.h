#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;
#include <compare>
#include <optional>
#include <utility>

namespace nuvra::kit {

class TableView;
class TableViewCell;

// A row of a table: its section and its row within the section.
struct IndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

// Where the rows come from. Row identifiers name a row's content across updates: the height cache
// and the scroll anchor follow them, so they must be stable and unique within the table.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(const TableView&) const { return 1; }
    virtual int numberOfRows(const TableView& table, int section) const = 0;
    // A configured cell for the row, usually from table.dequeueReusableCell(identifier).
    virtual TableViewCell* cellForRow(TableView& table, IndexPath path) = 0;
    // By default "section:row", which suits tables whose rows never move.
    virtual QString identifierForRow(const TableView& table, IndexPath path) const;
    // Reordering (TableView::setReorderingEnabled): whether the row can be dragged, and the move
    // the user made, which the data source applies to its rows before the table shows it.
    virtual bool canMoveRow(const TableView&, IndexPath) const { return false; }
    virtual void moveRow(TableView&, IndexPath /*from*/, IndexPath /*to*/) {}
};

// Optional: a data source that can get rows ready before they show (measure their texts on worker
// threads, start image loads). The table names rows as they are inserted and as they come within a
// few screens of the viewport, each row once per width, while it has not been measured.
class TableViewDataSourcePrefetching {
public:
    virtual ~TableViewDataSourcePrefetching() = default;
    virtual void prefetchRows(TableView& table, const QList<IndexPath>& paths) = 0;
};

// Optional callbacks of a table; every one has a default.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // A fixed height for the row, or -1 to measure the cell (self-sizing).
    virtual int heightForRow(const TableView&, IndexPath) const { return -1; }
    // The guess used until the row has been measured at the current width; -1: the table's.
    virtual int estimatedHeightForRow(const TableView&, IndexPath) const { return -1; }
    virtual bool shouldSelectRow(const TableView&, IndexPath) const { return true; }
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
    virtual void willDisplayCell(TableView&, TableViewCell*, IndexPath) {}
    virtual void didEndDisplayingCell(TableView&, TableViewCell*) {}
    virtual void didScroll(TableView&) {}
    // A secondary click on a row; globalPosition is in screen coordinates.
    virtual void contextMenuRequested(TableView&, IndexPath, const QPoint& /*globalPosition*/) {}
    // The menu key (Menu, Shift+F10) with the selected row, or with none selected; globalPosition
    // is on the row (or at the viewport's top left). By default the selected row's context menu.
    virtual void keyboardMenuRequested(TableView& table, std::optional<IndexPath> path, const QPoint& globalPosition) {
        if (path)
            contextMenuRequested(table, *path, globalPosition);
    }
    // Section headers and footers: a height above 0 gives the section one, drawn by the view the
    // delegate makes when the band comes into sight (nullptr: an empty band). The table owns the
    // view and deletes it when the band leaves the viewport or the rows are read again.
    virtual int heightForHeaderInSection(const TableView&, int /*section*/) const { return 0; }
    virtual int heightForFooterInSection(const TableView&, int /*section*/) const { return 0; }
    virtual QWidget* viewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
    virtual QWidget* viewForFooterInSection(TableView&, int /*section*/) { return nullptr; }
};

// One batch of changes, given after the data source already shows the new rows: deletions and
// reloads name rows as they were, insertions as they are now, moves go from old to new.
struct TableViewUpdates {
    QList<IndexPath> deletions;
    QList<IndexPath> insertions;
    QList<IndexPath> reloads;
    QList<std::pair<IndexPath, IndexPath>> moves;
};

// The scroll position as the reader sees it: the row at the top of the viewport and how many
// pixels of it lie above the top. An empty row id stands for the table's header.
struct TableViewAnchor {
    QString rowId;
    int offset = 0;
    bool operator==(const TableViewAnchor&) const = default;
};

} // namespace nuvra::kit
