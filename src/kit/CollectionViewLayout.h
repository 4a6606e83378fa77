#pragma once

#include "kit/CollectionViewTypes.h"

#include <QRect>
#include <QSizeF>

namespace nuvra::kit {

// Places the elements of a collection view. The view calls prepareLayout() before it first needs
// a frame after an invalidation (a property change, a width change, a reload), then asks the
// queries below, which must not recompute.
class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    CollectionView* collectionView() const { return collectionView_; }

    virtual void prepareLayout() {}
    virtual QSizeF collectionViewContentSize() const = 0;
    virtual QList<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path) const = 0;
    virtual CollectionViewLayoutAttributes layoutAttributesForSupplementaryView(const QString& /*kind*/,
                                                                                IndexPath /*path*/) const {
        return {};
    }
    // The way the content scrolls: down (the default), or sideways for a strip.
    virtual Qt::Orientation scrollDirection() const { return Qt::Vertical; }
    // By default a new size across the scroll direction (the width, or a strip's height) recomputes
    // the layout; a new size along it or scrolling does not.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRect& newBounds) const;

    // Marks the layout stale; the collection view prepares it again before its next layout pass.
    void invalidateLayout();

protected:
    // The collection view's bounds: its viewport's size at the scroll position.
    QRect collectionViewBounds() const;

private:
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;
};

} // namespace nuvra::kit
