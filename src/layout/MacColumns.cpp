/*
 * Builds columns and acts on them through plain QWidget pointers, so callers need not know the
 * container class. Each operation casts the widget back first, and a null pointer or another kind
 * of widget gives an empty or false result.
 */
#include "layout/MacColumns.h"

#include "layout/ColumnViewControllerFactory.h"
#include "layout/MacColumnNavigationController.h"
#include "timelines/TimelineListView.h"

namespace nuvra::layout {

QWidget* makeMacColumn(const model::Account& account, bool docked, const model::ColumnType& type,
                       const std::optional<model::Column>& column) {
    // The container is created without a parent, so the caller has to place or delete it.
    auto* container = new MacColumnNavigationController(account, docked);
    container->setColumnType(type);
    container->NavigationStack::push(makeColumnViewController(*container, type, column, account, {}), false);
    return container;
}

std::optional<model::ColumnType> macColumnType(const QWidget* column) {
    if (const auto* container = qobject_cast<const MacColumnNavigationController*>(column))
        return container->columnType();
    return std::nullopt;
}

bool popMacColumnToRoot(QWidget* column) {
    auto* container = qobject_cast<MacColumnNavigationController*>(column);
    // A stack showing just its root reports false, which tells the caller that nothing was popped.
    if (!container || container->screens().size() <= 1)
        return false;
    container->popToRoot(true);
    return true;
}

bool scrollMacColumnToLastUnread(QWidget* column) {
    auto* container = qobject_cast<MacColumnNavigationController*>(column);
    if (!container)
        return false;
    // The top screen may be something other than a timeline; the cast then gives null and the
    // result is false.
    auto* timeline = dynamic_cast<timelines::TimelineListView*>(container->topScreen());
    return timeline && timeline->scrollToLastUnread();
}

} // namespace nuvra::layout
