#pragma once

#include "model/Account.h"
#include "model/Column.h"
#include "model/ColumnType.h"

#include <QWidget>
#include <optional>

namespace nuvra::layout {

// The window layouts' one way to the column containers: building one with its root screen for a
// kind, and the few things they ask of a built one.

// A new column container for the account and kind, its root screen already pushed. `docked` is
// true in the strip and the compact window, false in a column window; the strip passes the stored
// column, the others none.
QWidget* makeDesktopColumn(const model::Account& account, bool docked, const model::ColumnType& type,
                           const std::optional<model::Column>& column);

// The kind a container was built for; none for anything else.
std::optional<model::ColumnType> desktopColumnType(const QWidget* column);

// Pops the container to its root screen; true when anything was popped.
bool popDesktopColumnToRoot(QWidget* column);

// Asks the container's top screen, when it is a timeline, to scroll to its last unread status;
// false when it is no timeline or there was nothing to scroll to.
bool scrollDesktopColumnToLastUnread(QWidget* column);

} // namespace nuvra::layout
