/*
 * Places items of one size in a grid, doing all arithmetic as if the content scrolled down.
 * prepareLayout() works out the columns, the top of each section and the total height; the queries
 * only read these, so their answers hold from one preparation to the next. The setters therefore
 * invalidate the layout after storing a value. For a sideways layout, sizes and rectangles have x
 * and y swapped before the arithmetic and swapped back in the result.
 */
#include "kit/CollectionViewGridLayout.h"

#include "kit/CollectionView.h"

#include <cmath>

namespace nuvra::kit {

void CollectionViewGridLayout::setScrollDirection(Qt::Orientation direction) {
    direction_ = direction;
    invalidateLayout();
}

// Swapping twice gives the first rectangle back, so one function serves both ways.
QRectF CollectionViewGridLayout::turned(const QRectF& rect) const {
    return sideways() ? QRectF(rect.y(), rect.x(), rect.height(), rect.width()) : rect;
}

QMarginsF CollectionViewGridLayout::turnedInset() const {
    const QMarginsF& in = sectionInset_;
    return sideways() ? QMarginsF(in.top(), in.left(), in.bottom(), in.right()) : in;
}

void CollectionViewGridLayout::setItemSize(const QSizeF& size) {
    // At least 1 by 1, so that the divisions by item width and row pitch never meet zero.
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
    const QSizeF item = turned(itemSize_);
    const QMarginsF inset = turnedInset();
    width_ = turned(QSizeF(collectionViewBounds().size())).width();
    const qreal available = width_ - inset.left() - inset.right();
    // n items need n widths but only n - 1 gaps, so one gap is added to the available width: 320
    // wide with items of 100 and gaps of 10 gives 330 / 110 = 3 columns, 319 gives 2. The minimum
    // of 1 also protects the divisions by columns_.
    columns_ = std::max(1, int(std::floor((available + interitemSpacing_) / (item.width() + interitemSpacing_))));
    sectionTops_.clear();
    itemCounts_.clear();
    qreal top = 0;
    for (int section = 0; view && section < view->numberOfSections(); ++section) {
        const int items = view->numberOfItems(section);
        // Rounds up: 7 items in 3 columns take (7 + 2) / 3 = 3 rows. An empty section has 0 rows
        // and adds only its insets.
        const int rows = (items + columns_ - 1) / columns_;
        top += inset.top();
        sectionTops_.push_back(top);
        itemCounts_.push_back(items);
        top += rows * item.height() + std::max(0, rows - 1) * lineSpacing_ + inset.bottom();
    }
    height_ = top;
}

QSizeF CollectionViewGridLayout::collectionViewContentSize() const {
    return sectionTops_.empty() ? QSizeF() : turned(QSizeF(width_, height_));
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewGridLayout::layoutAttributesForItemAtIndexPath(IndexPath path) const {
    if (path.section < 0 || path.section >= int(itemCounts_.size()) || path.row < 0 ||
        path.row >= itemCounts_[size_t(path.section)])
        return std::nullopt;
    const int row = path.row / columns_;
    const int column = path.row % columns_;
    const QSizeF item = turned(itemSize_);
    const QPointF origin(turnedInset().left() + column * (item.width() + interitemSpacing_),
                         sectionTops_[size_t(path.section)] + row * (item.height() + lineSpacing_));
    return CollectionViewLayoutAttributes{CollectionViewLayoutAttributes::Category::Cell, QString(), path,
                                          turned(QRectF(origin, item))};
}

QList<CollectionViewLayoutAttributes>
CollectionViewGridLayout::layoutAttributesForElementsInRect(const QRectF& asked) const {
    QList<CollectionViewLayoutAttributes> found;
    const QRectF rect = turned(asked);
    const qreal rowPitch = turned(itemSize_).height() + lineSpacing_;
    for (int section = 0; section < int(sectionTops_.size()); ++section) {
        const int items = itemCounts_[size_t(section)];
        if (items == 0)
            continue;
        const int rows = (items + columns_ - 1) / columns_;
        // Only the rows the rectangle reaches, found by arithmetic.
        const int firstRow = std::max(0, int(std::floor((rect.top() - sectionTops_[size_t(section)]) / rowPitch)));
        // With a pitch of 110 and a section top of 0, a rectangle from 250 to 500 reaches rows 2
        // to 4. A section wholly outside the rectangle ends up with lastRow below firstRow, and
        // the loop does not run.
        const int lastRow =
            std::min(rows - 1, int(std::floor((rect.bottom() - sectionTops_[size_t(section)]) / rowPitch)));
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = 0; column < columns_; ++column) {
                const int item = row * columns_ + column;
                if (item >= items)
                    break;
                const auto attributes = layoutAttributesForItemAtIndexPath({section, item});
                // The pitch includes the gap after a row, so a rectangle lying only in that gap
                // still selects the row and is sorted out here. The frame is already turned back,
                // so it is compared with asked and not with rect.
                if (attributes && attributes->frame.intersects(asked))
                    found.append(*attributes);
            }
    }
    return found;
}

} // namespace nuvra::kit
