/*
 * Climbs from both widgets to the sibling parts that hold them, maps those to window coordinates
 * and compares them sideways before up and down.
 */
#include "kit/ReadingOrder.h"

#include <QWidget>

namespace nuvra::kit {

namespace {

// Two parts whose edges meet by this much still stand side by side (or one above the other).
constexpr int kOverlapSlack = 2;

QRect frameInWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

} // namespace

bool readsBefore(const QWidget* a, const QWidget* b) {
    if (a == b || a->isAncestorOf(b))
        return true;
    if (b->isAncestorOf(a) || a->window() != b->window())
        return false;
    const QWidget* partA = a;
    // Stops just below the nearest ancestor that also holds b; partB then climbs to the same
    // parent.
    while (partA->parentWidget() && !partA->parentWidget()->isAncestorOf(b))
        partA = partA->parentWidget();
    const QWidget* partB = b;
    while (partB->parentWidget() && partB->parentWidget() != partA->parentWidget())
        partB = partB->parentWidget();
    const QRect ra = frameInWindow(partA);
    const QRect rb = frameInWindow(partB);
    // right() is the last column inside, so two shared columns still count as side by side: right
    // 101 against left 100 gives 99 < 100.
    if (ra.right() - kOverlapSlack < rb.left() || rb.right() - kOverlapSlack < ra.left())
        return ra.left() < rb.left();
    if (ra.bottom() - kOverlapSlack < rb.top() || rb.bottom() - kOverlapSlack < ra.top())
        return ra.top() < rb.top();
    return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() <= rb.left();
}

} // namespace nuvra::kit
