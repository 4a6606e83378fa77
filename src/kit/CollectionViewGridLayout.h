#pragma once

#include "kit/CollectionViewLayout.h"

#include <QMarginsF>
#include <vector>

namespace nuvra::kit {

// Items of one size in rows, as many to a row as the width holds (at least one), left to right,
// each section starting on a new row inside its insets.
class CollectionViewGridLayout : public CollectionViewLayout {
public:
    void setItemSize(const QSizeF& size);
    QSizeF itemSize() const { return itemSize_; }
    void setMinimumInteritemSpacing(qreal spacing); // between items of a row
    qreal minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumLineSpacing(qreal spacing); // between rows
    qreal minimumLineSpacing() const { return lineSpacing_; }
    void setSectionInset(const QMarginsF& inset);
    QMarginsF sectionInset() const { return sectionInset_; }

    // Items to a row at the current width.
    int columnCount() const { return columns_; }

    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override;
    QList<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path) const override;

private:
    QSizeF itemSize_{100, 100};
    qreal interitemSpacing_ = 10;
    qreal lineSpacing_ = 10;
    QMarginsF sectionInset_;
    int columns_ = 1;
    qreal width_ = 0;
    qreal height_ = 0;
    std::vector<qreal> sectionTops_; // top of each section's first row
    std::vector<int> itemCounts_;
};

} // namespace nuvra::kit
