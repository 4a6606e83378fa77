#pragma once

#include "model/Column.h"

#include <QList>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace nuvra::status {

// Pops up a column's "…" menu under `sender` (or at the top middle of `owner` without one): the
// column kind's title as its section, the actions `makeActions` makes with the menu as their
// parent, then "Cancel". `applyPalette` colours the menu before it shows. The menu deletes itself
// when it closes. Main thread.
QMenu* popUpColumnMoreMenu(QWidget* owner, QWidget* sender, const std::optional<model::Column>& column,
                           const std::function<QList<QAction*>(QMenu*)>& makeActions,
                           const std::function<void(QMenu*)>& applyPalette);

} // namespace nuvra::status
