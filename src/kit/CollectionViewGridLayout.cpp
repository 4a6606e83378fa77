#include "kit/CollectionViewGridLayout.h"

#include "kit/CollectionView.h"

#include <cmath>

namespace nuvra::kit {

void CollectionViewGridLayout::setItemSize(const QSizeF& size) {
    itemSize_ = size.expandedTo(QSizeF(1, 1));
    invalidateLayout();
}

void CollectionViewGridLayout::setMinimumInteritemSpacing(qreal spacing) {
    interitemSpacing_ = std::max<qreal>(0, spacing);
    invalidateLayout();
}

void CollectionViewGridLayout::setMinimumLineSpacing(qreal spacing) {
    lineSpacing_ = std::max<qreal>(0, spacing);
    invalidateLayout();
}

void CollectionViewGridLayout::setSectionInset(const QMarginsF& inset) {
    sectionInset_ = inset;
    invalidateLayout();
}

void CollectionViewGridLayout::prepareLayout() {
    const CollectionView* view = collectionView();
    width_ = collectionViewBounds().width();
    const qreal available = width_ - sectionInset_.left() - sectionInset_.right();
    columns_ = std::max(1, int(std::floor((available + interitemSpacing_) / (itemSize_.width() + interitemSpacing_))));
    sectionTops_.clear();
    itemCounts_.clear();
    qreal top = 0;
    for (int section = 0; view && section < view->numberOfSections(); ++section) {
        const int items = view->numberOfItems(section);
        const int rows = (items + columns_ - 1) / columns_;
        top += sectionInset_.top();
        sectionTops_.push_back(top);
        itemCounts_.push_back(items);
        top += rows * itemSize_.height() + std::max(0, rows - 1) * lineSpacing_ + sectionInset_.bottom();
    }
    height_ = top;
}

QSizeF CollectionViewGridLayout::collectionViewContentSize() const {
    return sectionTops_.empty() ? QSizeF() : QSizeF(width_, height_);
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewGridLayout::layoutAttributesForItemAtIndexPath(IndexPath path) const {
    if (path.section < 0 || path.section >= int(itemCounts_.size()) || path.row < 0 ||
        path.row >= itemCounts_[size_t(path.section)])
        return std::nullopt;
    const int row = path.row / columns_;
    const int column = path.row % columns_;
    const QPointF origin(sectionInset_.left() + column * (itemSize_.width() + interitemSpacing_),
                         sectionTops_[size_t(path.section)] + row * (itemSize_.height() + lineSpacing_));
    return CollectionViewLayoutAttributes{CollectionViewLayoutAttributes::Category::Cell, QString(), path,
                                          QRectF(origin, itemSize_)};
}

QList<CollectionViewLayoutAttributes>
CollectionViewGridLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    QList<CollectionViewLayoutAttributes> found;
    const qreal rowPitch = itemSize_.height() + lineSpacing_;
    for (int section = 0; section < int(sectionTops_.size()); ++section) {
        const int items = itemCounts_[size_t(section)];
        if (items == 0)
            continue;
        const int rows = (items + columns_ - 1) / columns_;
        // Only the rows the rectangle reaches, found by arithmetic.
        const int firstRow = std::max(0, int(std::floor((rect.top() - sectionTops_[size_t(section)]) / rowPitch)));
        const int lastRow =
            std::min(rows - 1, int(std::floor((rect.bottom() - sectionTops_[size_t(section)]) / rowPitch)));
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = 0; column < columns_; ++column) {
                const int item = row * columns_ + column;
                if (item >= items)
                    break;
                const auto attributes = layoutAttributesForItemAtIndexPath({section, item});
                if (attributes && attributes->frame.intersects(rect))
                    found.append(*attributes);
            }
    }
    return found;
}

} // namespace nuvra::kit
