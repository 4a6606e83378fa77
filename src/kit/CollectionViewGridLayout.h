#pragma once

#include "kit/CollectionViewLayout.h"

#include <QMarginsF>
#include <vector>

namespace nuvra::kit {

// Items of one size in rows, as many to a row as the width holds (at least one), left to right,
// each section starting on a new row inside its insets. Scrolling sideways (a strip: attachments, a
// media row) it is the same turned a quarter: items in columns, as many to a column as the height
// holds, top to bottom, each section starting on a new column.
class CollectionViewGridLayout : public CollectionViewLayout {
public:
    void setScrollDirection(Qt::Orientation direction);
    Qt::Orientation scrollDirection() const override { return direction_; }
    void setItemSize(const QSizeF& size);
    QSizeF itemSize() const { return itemSize_; }
    void setMinimumInteritemSpacing(qreal spacing); // between items of a row
    qreal minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumLineSpacing(qreal spacing); // between rows
    qreal minimumLineSpacing() const { return lineSpacing_; }
    void setSectionInset(const QMarginsF& inset);
    QMarginsF sectionInset() const { return sectionInset_; }

    // Items to a row at the current width (to a column at the current height, scrolling sideways).
    int columnCount() const { return columns_; }

    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override;
    QList<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path) const override;

private:
    // The layout is worked out as if it scrolled down; scrolling sideways, sizes, insets and frames
    // are turned across the diagonal on the way in and out.
    bool sideways() const { return direction_ == Qt::Horizontal; }
    QSizeF turned(QSizeF size) const { return sideways() ? size.transposed() : size; }
    QRectF turned(const QRectF& rect) const;
    QMarginsF turnedInset() const;

    Qt::Orientation direction_ = Qt::Vertical;
    QSizeF itemSize_{100, 100};
    qreal interitemSpacing_ = 10;
    qreal lineSpacing_ = 10;
    QMarginsF sectionInset_;
    int columns_ = 1;
    qreal width_ = 0;                // across the scroll direction
    qreal height_ = 0;               // along it
    std::vector<qreal> sectionTops_; // top of each section's first row (left of its first column)
    std::vector<int> itemCounts_;
};

} // namespace nuvra::kit
