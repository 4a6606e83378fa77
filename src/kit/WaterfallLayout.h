#pragma once

#include "kit/CollectionViewLayout.h"

#include <QHash>
#include <QMarginsF>
#include <vector>

namespace nuvra::kit {

class WaterfallLayout;

// The element kinds of the waterfall's section headers and footers (at item 0 of their section).
// NOLINTBEGIN(readability-identifier-naming): named as the values they hold, the element kinds layouts are asked for
inline const QString WaterfallElementKindSectionHeader = QStringLiteral("WaterfallElementKindSectionHeader");
inline const QString WaterfallElementKindSectionFooter = QStringLiteral("WaterfallElementKindSectionFooter");
// NOLINTEND(readability-identifier-naming)

enum class WaterfallLayoutItemRenderDirection {
    chtCollectionViewWaterfallLayoutItemRenderDirectionShortestFirst = 0,
    chtCollectionViewWaterfallLayoutItemRenderDirectionLeftToRight = 1,
    chtCollectionViewWaterfallLayoutItemRenderDirectionRightToLeft = 2,
};

// What the waterfall asks the collection view's delegate, when the delegate also derives from
// this. The item size is required; it only gives the item's proportions (the layout scales it
// to the column width). The other answers are optional: std::nullopt means the layout's own
// property applies.
class WaterfallLayoutDelegate {
public:
    virtual ~WaterfallLayoutDelegate() = default;
    virtual QSizeF sizeForItemAtIndexPath(CollectionView&, WaterfallLayout&, IndexPath) = 0;
    virtual std::optional<qreal> heightForHeaderInSection(CollectionView&, WaterfallLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<qreal> heightForFooterInSection(CollectionView&, WaterfallLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<QMarginsF> insetForSectionAtIndex(CollectionView&, WaterfallLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<qreal> minimumInteritemSpacingForSectionAtIndex(CollectionView&, WaterfallLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<int> columnCountForSection(CollectionView&, WaterfallLayout&, int) { return std::nullopt; }
};

// Items of one width stacked in columns of different heights, each new item going into the column
// its render direction picks, so pictures of different proportions fill the columns without gaps.
// Sections may have a full-width header and footer. Every attribute is computed once per
// preparation; rectangle queries narrow the range with the union of each run of 20 elements
// before testing single frames. Main thread only.
class WaterfallLayout : public CollectionViewLayout {
public:
    using ItemRenderDirection = WaterfallLayoutItemRenderDirection;
    static constexpr int kUnionSize = 20;

    // Each setter invalidates the layout.
    int columnCount() const { return columnCount_; }
    void setColumnCount(int count); // at least 1
    qreal minimumColumnSpacing() const { return minimumColumnSpacing_; }
    qreal minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(qreal spacing);
    qreal headerHeight() const { return headerHeight_; }
    qreal footerHeight() const { return footerHeight_; }
    void setFooterHeight(qreal height);
    QMarginsF sectionInset() const { return sectionInset_; }
    void setSectionInset(const QMarginsF& inset);
    ItemRenderDirection itemRenderDirection() const { return itemRenderDirection_; }
    void setItemRenderDirection(ItemRenderDirection direction);

    // The collection view's delegate when it answers the waterfall's questions, else nullptr.
    WaterfallLayoutDelegate* delegate() const;

    // Results of the last preparation.
    const std::vector<std::vector<qreal>>& columnHeights() const { return columnHeights_; }
    const std::vector<std::vector<CollectionViewLayoutAttributes>>& sectionItemAttributes() const {
        return sectionItemAttributes_;
    }
    const std::vector<CollectionViewLayoutAttributes>& allItemAttributes() const { return allItemAttributes_; }
    const QHash<int, CollectionViewLayoutAttributes>& headersAttributes() const { return headersAttributes_; }
    const QHash<int, CollectionViewLayoutAttributes>& footersAttributes() const { return footersAttributes_; }
    const std::vector<QRectF>& unionRects() const { return unionRects_; }

    int columnCountForSection(int section) const;
    qreal itemWidthInSection(int section) const;
    int shortestColumnIndexInSection(int section) const;
    int longestColumnIndexInSection(int section) const;
    int nextColumnIndexForItem(int item, int section) const;

    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override;
    QList<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path) const override;
    CollectionViewLayoutAttributes layoutAttributesForSupplementaryView(const QString& kind,
                                                                        IndexPath path) const override;

private:
    QMarginsF insetForSection(int section) const;

    int columnCount_ = 2;
    qreal minimumColumnSpacing_ = 10;
    qreal minimumInteritemSpacing_ = 10;
    qreal headerHeight_ = 0;
    qreal footerHeight_ = 0;
    QMarginsF sectionInset_;
    ItemRenderDirection itemRenderDirection_ =
        ItemRenderDirection::chtCollectionViewWaterfallLayoutItemRenderDirectionShortestFirst;

    std::vector<std::vector<qreal>> columnHeights_;
    std::vector<std::vector<CollectionViewLayoutAttributes>> sectionItemAttributes_;
    std::vector<CollectionViewLayoutAttributes> allItemAttributes_;
    QHash<int, CollectionViewLayoutAttributes> headersAttributes_;
    QHash<int, CollectionViewLayoutAttributes> footersAttributes_;
    std::vector<QRectF> unionRects_;
};

} // namespace nuvra::kit
