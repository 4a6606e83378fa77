/*
 * Connects a layout to its collection view through a back pointer; without a view, invalidating
 * does nothing and the bounds are an empty rectangle, so a layout can be configured before it is
 * attached.
 */
#include "kit/CollectionViewLayout.h"

#include "kit/CollectionView.h"

namespace nuvra::kit {

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const QRect& newBounds) const {
    const QRect old = collectionViewBounds();
    return scrollDirection() == Qt::Vertical ? newBounds.width() != old.width() : newBounds.height() != old.height();
}

void CollectionViewLayout::invalidateLayout() {
    if (collectionView_)
        collectionView_->layoutInvalidated();
}

QRect CollectionViewLayout::collectionViewBounds() const {
    return collectionView_ ? collectionView_->bounds() : QRect();
}

} // namespace nuvra::kit
