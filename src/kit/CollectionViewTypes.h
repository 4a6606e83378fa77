#pragma once

#include "kit/TableViewTypes.h"

#include <QHashFunctions>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <optional>

class QWidget;

namespace nuvra::kit {

class CollectionView;
class CollectionViewCell;

inline size_t qHash(IndexPath path, size_t seed = 0) {
    return qHashMulti(seed, path.section, path.row);
}

// Where one element of a collection view goes: a cell (an item) or a supplementary view of a kind
// (a section header or footer). Items use IndexPath's row as the item number.
struct CollectionViewLayoutAttributes {
    enum class Category { Cell, SupplementaryView };
    Category category = Category::Cell;
    QString representedElementKind; // supplementary views only
    IndexPath indexPath;
    QRectF frame;
    bool isEmpty() const { return frame.isNull() && representedElementKind.isEmpty(); }
    bool operator==(const CollectionViewLayoutAttributes&) const = default;
};

// One batch of item changes, as the table's (TableViewUpdates): given after the data source already
// shows the new items; deletions and reloads name items as they were, insertions as they are now,
// moves go from old to new. A store's change set becomes one through tableUpdatesFromChangeSet.
using CollectionViewUpdates = TableViewUpdates;

// Where the items come from.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(const CollectionView&) const { return 1; }
    virtual int numberOfItems(const CollectionView& view, int section) const = 0;
    // A configured cell, usually from view.dequeueReusableCell(identifier).
    virtual CollectionViewCell* cellForItem(CollectionView& view, IndexPath path) = 0;
    // The view of a supplementary element the layout places (a header or footer), owned by the
    // collection view while it is in sight; nullptr: none.
    virtual QWidget* viewForSupplementaryElement(CollectionView&, const QString& /*kind*/, IndexPath) {
        return nullptr;
    }
};

// Optional callbacks of a collection view; every one has a default. Layouts that ask their own
// questions (the waterfall's item sizes) find them on the delegate by a cast.
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual bool shouldSelectItem(const CollectionView&, IndexPath) const { return true; }
    virtual void didSelectItem(CollectionView&, IndexPath) {}
    virtual void willDisplayCell(CollectionView&, CollectionViewCell*, IndexPath) {}
    virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell*) {}
    virtual void didScroll(CollectionView&) {}
    virtual void contextMenuRequested(CollectionView&, IndexPath, const QPoint& /*globalPosition*/) {}
};

} // namespace nuvra::kit
