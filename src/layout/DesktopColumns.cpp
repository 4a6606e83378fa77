/*
 * Builds column containers and answers questions about them through plain QWidget pointers, so
 * callers need not know the container's class. Each question casts first and answers none or false
 * for another kind of widget, such as the loading cover in a held-back column's place.
 */
#include "layout/DesktopColumns.h"

#include "layout/ColumnViewControllerFactory.h"
#include "layout/DesktopColumnNavigationController.h"
#include "timelines/TimelineListView.h"

namespace nuvra::layout {

QWidget* makeDesktopColumn(const model::Account& account, bool docked, const model::ColumnType& type,
                           const std::optional<model::Column>& column) {
    auto* container = new DesktopColumnNavigationController(account, docked);
    container->setColumnType(type);
    // Named through NavigationStack because the container's own one-argument push hides this one
    // and would pass true for the root screen.
    container->NavigationStack::push(makeColumnViewController(*container, type, column, account, {}), false);
    return container;
}

std::optional<model::ColumnType> desktopColumnType(const QWidget* column) {
    if (const auto* container = qobject_cast<const DesktopColumnNavigationController*>(column))
        return container->columnType();
    return std::nullopt;
}

bool popDesktopColumnToRoot(QWidget* column) {
    auto* container = qobject_cast<DesktopColumnNavigationController*>(column);
    // One screen is the root alone, so nothing is popped.
    if (!container || container->screens().size() <= 1)
        return false;
    container->popToRoot(true);
    return true;
}

bool scrollDesktopColumnToLastUnread(QWidget* column) {
    auto* container = qobject_cast<DesktopColumnNavigationController*>(column);
    if (!container)
        return false;
    auto* timeline = dynamic_cast<timelines::TimelineListView*>(container->topScreen());
    return timeline && timeline->scrollToLastUnread();
}

} // namespace nuvra::layout
