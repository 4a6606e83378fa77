// Keyboard navigation of CollectionView: arrows, Home and End move the selection, Return opens
// the selected item.
#include "kit/CollectionView.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace nuvra::kit {

bool CollectionView::canSelect(IndexPath path) const {
    return !delegate_ || delegate_->shouldSelectItem(*this, path);
}

// Walks the items in reading order, one step (1 or -1) at a time, crossing sections and passing
// over items the delegate refuses. Each walk begins one place before the first candidate: from
// nothing going forward that is row -1, which the first step turns into row 0.
std::optional<IndexPath> CollectionView::nextSelectableItem(std::optional<IndexPath> from, int step) const {
    // From nothing: the first item going forward, the last going back.
    IndexPath at = from.value_or(step > 0 ? IndexPath{0, -1}
                                          : IndexPath{numberOfSections() - 1, numberOfItems(numberOfSections() - 1)});
    while (at.section >= 0 && at.section < numberOfSections()) {
        at.row += step;
        if (at.row < 0 || at.row >= numberOfItems(at.section)) {
            at.section += step;
            if (at.section < 0 || at.section >= numberOfSections())
                return std::nullopt;
            // Again one place outside the section, so the next step lands on its first or last
            // row. In an empty section that step is out of range at once and the walk goes on to
            // the next one.
            at.row = step > 0 ? -1 : numberOfItems(at.section);
            continue;
        }
        if (canSelect(at))
            return at;
    }
    return std::nullopt;
}

// Finds the item for Up or Down from the frames, not the index, so it works with any layout. An
// item crossed by the current one's vertical centre line wins; failing that, the one in the
// nearest row that is closest sideways.
std::optional<IndexPath> CollectionView::itemBeside(IndexPath from, bool below) {
    prepareIfNeeded();
    const auto current = layout_ ? layout_->layoutAttributesForItemAtIndexPath(from) : std::nullopt;
    if (!current)
        return std::nullopt;
    const QRectF frame = current->frame;
    const qreal centerX = frame.center().x();
    const qreal contentHeight = std::max<qreal>(contentSize().height(), frame.bottom());
    // Look a few screens away first; the whole rest of the content only when that finds nothing.
    const qreal near = 2.0 * std::max(1, viewport()->height());
    for (const qreal reach : {near, contentHeight}) {
        const QRectF area = below ? QRectF(0, frame.bottom(), contentSize().width() + 1, reach)
                                  : QRectF(0, frame.top() - reach, contentSize().width() + 1, reach);
        std::optional<IndexPath> inColumn; // the nearest item the current one's centre line crosses
        qreal inColumnDistance = 0;
        std::optional<IndexPath> nearest; // else the nearest row, then the nearest across
        std::pair<qreal, qreal> nearestDistance;
        for (const CollectionViewLayoutAttributes& element : layout_->layoutAttributesForElementsInRect(area)) {
            if (element.category != CollectionViewLayoutAttributes::Category::Cell || element.indexPath == from)
                continue;
            const QRectF other = element.frame;
            // Half a pixel of tolerance absorbs rounding in the frames. Neighbours in the same row
            // fail this test, because they start above the current item's bottom edge.
            const bool beyond = below ? other.top() >= frame.bottom() - 0.5 : other.bottom() <= frame.top() + 0.5;
            if (!beyond || element.indexPath.row >= numberOfItems(element.indexPath.section) ||
                !canSelect(element.indexPath))
                continue;
            const qreal distance = below ? other.top() - frame.bottom() : frame.top() - other.bottom();
            // The right edge is excluded, so a centre line on an edge shared by two items belongs
            // to one of them only.
            if (other.left() <= centerX && centerX < other.right()) {
                if (!inColumn || distance < inColumnDistance) {
                    inColumn = element.indexPath;
                    inColumnDistance = distance;
                }
                continue;
            }
            // Pairs compare by their first value, then the second: (10, 60) beats (10, 160), and
            // both beat (120, 5).
            const std::pair<qreal, qreal> key{distance, std::abs(other.center().x() - centerX)};
            if (!nearest || key < nearestDistance) {
                nearest = element.indexPath;
                nearestDistance = key;
            }
        }
        if (inColumn)
            return inColumn;
        // Any hit in the near area ends the search, even if an item farther off would lie in the
        // column.
        if (nearest || reach >= contentHeight)
            return nearest;
    }
    return std::nullopt;
}

// Without a selection, End starts at the last selectable item and the other moving keys at the
// first.
std::optional<IndexPath> CollectionView::keyTarget(int key) {
    if (!selected_) {
        if (key == Qt::Key_End)
            return nextSelectableItem(std::nullopt, -1);
        return nextSelectableItem(std::nullopt, 1);
    }
    switch (key) {
    case Qt::Key_Left: return nextSelectableItem(selected_, -1);
    case Qt::Key_Right: return nextSelectableItem(selected_, 1);
    case Qt::Key_Up: return itemBeside(*selected_, false);
    case Qt::Key_Down: return itemBeside(*selected_, true);
    case Qt::Key_Home: return nextSelectableItem(std::nullopt, 1);
    case Qt::Key_End: return nextSelectableItem(std::nullopt, -1);
    default: return std::nullopt;
    }
}

void CollectionView::scrollToItemIfNeeded(IndexPath path) {
    prepareIfNeeded();
    const QRect rect = rectForItem(path);
    if (rect.isNull())
        return;
    // The least scroll that shows the whole item (or its start, when it is larger than the view).
    const auto into = [](int start, int end, int length) {
        // Gives the scroll distance along one axis, with start and end relative to the viewport.
        // For a length of 300, an item from 250 to 349 needs 349 + 1 - 300 = 50; one from 250 to
        // 649 would need 350 but is held to 250, so its start stays in view. The 1 is there
        // because QRect's right and bottom are the last pixel inside.
        if (start < 0)
            return start;
        return end >= length ? std::min(start, end + 1 - length) : 0;
    };
    setContentOffset(scroll_ + QPoint(into(rect.left(), rect.right(), viewport()->width()),
                                      into(rect.top(), rect.bottom(), viewport()->height())));
}

void CollectionView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!selected_) {
            // Ignoring the event lets the parent widget handle Return when nothing is selected.
            event->ignore();
            return;
        }
        // Copied, because the delegate called below may change the selection.
        const IndexPath path = *selected_;
        scrollToItemIfNeeded(path);
        if (delegate_)
            delegate_->didSelectItem(*this, path);
        return;
    }
    static constexpr int kMovingKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                          Qt::Key_Down, Qt::Key_Home,  Qt::Key_End};
    const bool moving =
        std::find(std::begin(kMovingKeys), std::end(kMovingKeys), event->key()) != std::end(kMovingKeys);
    // Shift is not in the list, so a shifted arrow still moves the selection; the other modifiers
    // leave the key to the scroll area.
    if (!moving || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const auto target = keyTarget(event->key());
    // The event stays accepted, so the key does not travel on to the parent.
    if (!target)
        return; // already at the end the key moves to
    selectItem(target);
    scrollToItemIfNeeded(*target);
}

} // namespace nuvra::kit
