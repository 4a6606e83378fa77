/*
 * Places items section by section in columns of equal width, stacking each one under the last in
 * its column, with optional full-width headers and footers. prepareLayout does the measuring and
 * stores the frames, and the frame queries only read what it stored, so their answers are as old
 * as the last preparation. The column heights serve twice: while a section is laid out they hold
 * the next free y of each column, and afterwards the end of the section, from which the content
 * height is read. Settings for a section come from the delegate where it answers, otherwise from
 * the layout's own properties.
 */
#include "kit/WaterfallLayout.h"

#include "kit/CollectionView.h"

#include <cmath>
#include <limits>

namespace nuvra::kit {

void WaterfallLayout::setColumnCount(int count) {
    // At least one column, because the item width is divided by this count and the fixed render
    // directions take a remainder by it.
    columnCount_ = std::max(1, count);
    invalidateLayout();
}

void WaterfallLayout::setMinimumInteritemSpacing(qreal spacing) {
    minimumInteritemSpacing_ = spacing;
    invalidateLayout();
}

void WaterfallLayout::setFooterHeight(qreal height) {
    footerHeight_ = height;
    invalidateLayout();
}

void WaterfallLayout::setSectionInset(const QMarginsF& inset) {
    sectionInset_ = inset;
    invalidateLayout();
}

void WaterfallLayout::setItemRenderDirection(ItemRenderDirection direction) {
    itemRenderDirection_ = direction;
    invalidateLayout();
}

WaterfallLayoutDelegate* WaterfallLayout::delegate() const {
    // A cast across to an unrelated base: it gives nullptr for a delegate that does not also
    // derive from WaterfallLayoutDelegate, and the layout then falls back on its own properties.
    return collectionView() ? dynamic_cast<WaterfallLayoutDelegate*>(collectionView()->delegate()) : nullptr;
}

// The delegate's answer is raised to 1 just like the layout's own count. The delegate is asked
// again for each item placed, so it has to give the same count throughout one preparation: the
// section's heights are sized once, at the start.
int WaterfallLayout::columnCountForSection(int section) const {
    if (auto* answers = delegate())
        if (const auto count =
                answers->columnCountForSection(*collectionView(), const_cast<WaterfallLayout&>(*this), section))
            return std::max(1, *count);
    return columnCount_;
}

QMarginsF WaterfallLayout::insetForSection(int section) const {
    if (auto* answers = delegate())
        if (const auto inset =
                answers->insetForSectionAtIndex(*collectionView(), const_cast<WaterfallLayout&>(*this), section))
            return *inset;
    return sectionInset_;
}

qreal WaterfallLayout::itemWidthInSection(int section) const {
    const QMarginsF inset = insetForSection(section);
    const int columns = columnCountForSection(section);
    const qreal width = collectionViewBounds().width() - inset.left() - inset.right();
    // Rounded down so that the columns fit between the insets. With bounds 320 wide, insets of 10
    // and three columns 10 apart, (300 - 20) / 3 gives 93, and the last point stays free at the
    // right.
    return std::floor((width - (columns - 1) * minimumColumnSpacing_) / columns);
}

// The strict comparison lets the leftmost of equally short columns win, so the first items of a
// section fill it from left to right. A section that has not been prepared gives 0.
int WaterfallLayout::shortestColumnIndexInSection(int section) const {
    if (section < 0 || section >= int(columnHeights_.size()))
        return 0;
    int index = 0;
    qreal shortest = std::numeric_limits<qreal>::max();
    const auto& heights = columnHeights_[size_t(section)];
    for (size_t column = 0; column < heights.size(); ++column)
        if (heights[column] < shortest) {
            shortest = heights[column];
            index = int(column);
        }
    return index;
}

// Used at the end of a section to find how far down its items reach; among equal columns the first
// is taken.
int WaterfallLayout::longestColumnIndexInSection(int section) const {
    if (section < 0 || section >= int(columnHeights_.size()))
        return 0;
    int index = 0;
    qreal longest = 0;
    const auto& heights = columnHeights_[size_t(section)];
    for (size_t column = 0; column < heights.size(); ++column)
        if (heights[column] > longest) {
            longest = heights[column];
            index = int(column);
        }
    return index;
}

// Only the shortest-first direction looks at the heights, so there the frames of the earlier items
// must already be counted in. The other two depend on the item's index alone: with three columns,
// items 0 to 3 go to columns 0, 1, 2, 0 from the left, or 2, 1, 0, 2 from the right.
int WaterfallLayout::nextColumnIndexForItem(int item, int section) const {
    const int columns = columnCountForSection(section);
    switch (itemRenderDirection_) {
    case ItemRenderDirection::chtCollectionViewWaterfallLayoutItemRenderDirectionShortestFirst:
        return shortestColumnIndexInSection(section);
    case ItemRenderDirection::chtCollectionViewWaterfallLayoutItemRenderDirectionLeftToRight: return item % columns;
    case ItemRenderDirection::chtCollectionViewWaterfallLayoutItemRenderDirectionRightToLeft:
        return columns - 1 - item % columns;
    }
    return 0;
}

void WaterfallLayout::prepareLayout() {
    CollectionView* view = collectionView();
    const int sections = view ? view->numberOfSections() : 0;
    if (sections == 0)
        return;
    columnHeights_.clear();
    sectionItemAttributes_.clear();
    allItemAttributes_.clear();
    headersAttributes_.clear();
    footersAttributes_.clear();
    unionRects_.clear();
    // Every section gets its heights before any item is placed, since the column choice looks them
    // up by section.
    for (int section = 0; section < sections; ++section)
        columnHeights_.emplace_back(size_t(columnCountForSection(section)), 0.0);

    WaterfallLayoutDelegate* answers = delegate();
    const qreal boundsWidth = collectionViewBounds().width();
    // The y at which the next header, group of items or footer begins; it is carried from one
    // section into the next.
    qreal top = 0;
    for (int section = 0; section < sections; ++section) {
        qreal spacing = minimumInteritemSpacing_;
        if (answers)
            if (const auto answer = answers->minimumInteritemSpacingForSectionAtIndex(*view, *this, section))
                spacing = *answer;
        const QMarginsF inset = insetForSection(section);
        const qreal itemWidth = itemWidthInSection(section);

        qreal header = headerHeight_;
        if (answers)
            if (const auto answer = answers->heightForHeaderInSection(*view, *this, section))
                header = *answer;
        // A height of zero or less makes no header at all, so the section has no entry in
        // headersAttributes_ and takes no room for one.
        if (header > 0) {
            CollectionViewLayoutAttributes attributes{CollectionViewLayoutAttributes::Category::SupplementaryView,
                                                      WaterfallElementKindSectionHeader, IndexPath{section, 0},
                                                      QRectF(0, top, boundsWidth, header)};
            headersAttributes_.insert(section, attributes);
            allItemAttributes_.push_back(attributes);
            top += header;
        }

        auto& heights = columnHeights_[size_t(section)];
        // All columns start level, below the header and the top inset: with top at 40 after a
        // header and an inset of 10, each begins at 50.
        std::fill(heights.begin(), heights.end(), top + inset.top());

        std::vector<CollectionViewLayoutAttributes> items;
        const int itemCount = view->numberOfItems(section);
        items.reserve(size_t(itemCount));
        for (int item = 0; item < itemCount; ++item) {
            const IndexPath path{section, item};
            const int column = nextColumnIndexForItem(item, section);
            const qreal x = inset.left() + column * (itemWidth + minimumColumnSpacing_);
            const qreal y = heights[size_t(column)];
            const QSizeF size = answers ? answers->sizeForItemAtIndexPath(*view, *this, path) : QSizeF();
            // Keeps the proportions of the delegate's size: 200 by 100 in a column 145 wide
            // becomes floor(72.5) = 72 high. A size with a zero side, or no delegate, gives height
            // 0, which also avoids dividing by zero. Such an item can still be asked for by its
            // path, but a rectangle query does not find it, because an empty frame intersects
            // nothing.
            const qreal height =
                size.height() > 0 && size.width() > 0 ? std::floor(size.height() * itemWidth / size.width()) : 0;
            CollectionViewLayoutAttributes attributes{CollectionViewLayoutAttributes::Category::Cell, QString(), path,
                                                      QRectF(x, y, itemWidth, height)};
            items.push_back(attributes);
            allItemAttributes_.push_back(attributes);
            // The spacing is added right away, so the height is already the y of the next item: a
            // frame from 50 to 122 leaves the column at 132 with a spacing of 10.
            heights[size_t(column)] = attributes.frame.bottom() + spacing;
        }
        sectionItemAttributes_.push_back(std::move(items));

        // The last item also added spacing below itself, which is taken off again before the
        // bottom inset: 132 - 10 + 10 puts the end at 132.
        top = heights[size_t(longestColumnIndexInSection(section))] - spacing + inset.bottom();

        qreal footer = footerHeight_;
        if (answers)
            if (const auto answer = answers->heightForFooterInSection(*view, *this, section))
                footer = *answer;
        if (footer > 0) {
            CollectionViewLayoutAttributes attributes{CollectionViewLayoutAttributes::Category::SupplementaryView,
                                                      WaterfallElementKindSectionFooter, IndexPath{section, 0},
                                                      QRectF(0, top, boundsWidth, footer)};
            footersAttributes_.insert(section, attributes);
            allItemAttributes_.push_back(attributes);
            top += footer;
        }
        // Overwrites the separate column heights with the end of the section, footer included.
        // collectionViewContentSize relies on this when it reads just the first column.
        std::fill(heights.begin(), heights.end(), top);
    }

    // The index: one rectangle per run of unionSize elements. It unites every frame of the run, not
    // only the first and last: in a waterfall a tall tile in the middle of a run can reach below
    // both, and a query of its lower part alone would miss it.
    for (size_t start = 0; start < allItemAttributes_.size(); start += kUnionSize) {
        const size_t end = std::min(start + kUnionSize, allItemAttributes_.size());
        QRectF united = allItemAttributes_[start].frame;
        for (size_t i = start + 1; i < end; ++i)
            united = united.united(allItemAttributes_[i].frame);
        unionRects_.push_back(united);
    }
}

QSizeF WaterfallLayout::collectionViewContentSize() const {
    const CollectionView* view = collectionView();
    if (!view || view->numberOfSections() == 0 || columnHeights_.empty() || columnHeights_.back().empty())
        return {};
    // The columns of the last section all hold its end, so any one of them gives the full height.
    return QSizeF(collectionViewBounds().width(), columnHeights_.back().front());
}

std::optional<CollectionViewLayoutAttributes>
WaterfallLayout::layoutAttributesForItemAtIndexPath(IndexPath path) const {
    if (path.section < 0 || path.section >= int(sectionItemAttributes_.size()))
        return std::nullopt;
    const auto& items = sectionItemAttributes_[size_t(path.section)];
    if (path.row < 0 || path.row >= int(items.size()))
        return std::nullopt;
    return items[size_t(path.row)];
}

// Only the section of the path counts. A section without that header or footer, or an unknown
// kind, gives default attributes.
CollectionViewLayoutAttributes WaterfallLayout::layoutAttributesForSupplementaryView(const QString& kind,
                                                                                     IndexPath path) const {
    if (kind == WaterfallElementKindSectionHeader)
        return headersAttributes_.value(path.section);
    if (kind == WaterfallElementKindSectionFooter)
        return footersAttributes_.value(path.section);
    return {};
}

// Finds the first and the last run whose union meets the rectangle and tests each frame between
// them, so the result keeps the layout's order. Elements are stored from top to bottom by section,
// which keeps that range short for a visible area.
QList<CollectionViewLayoutAttributes> WaterfallLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    const int unions = int(unionRects_.size());
    int begin = 0;
    int end = unions;
    for (int i = 0; i < unions; ++i)
        if (unionRects_[size_t(i)].intersects(rect)) {
            begin = i * kUnionSize;
            break;
        }
    for (int i = unions - 1; i >= 0; --i)
        if (unionRects_[size_t(i)].intersects(rect)) {
            // The last run may be shorter than the others: with 45 elements the third run would
            // end at 60 and is cut to 45.
            end = std::min((i + 1) * kUnionSize, int(allItemAttributes_.size()));
            break;
        }
    QList<CollectionViewLayoutAttributes> found;
    for (int i = begin; i < end; ++i)
        if (allItemAttributes_[size_t(i)].frame.intersects(rect))
            found.append(allItemAttributes_[size_t(i)]);
    return found;
}

} // namespace nuvra::kit
