#pragma once

#include "status/ContextMenuItem.h"
#include "status/RowRoutes.h"
#include "status/WeakDelegate.h"

#include <QPalette>
#include <QPoint>
#include <functional>

class QMenu;
class QWidget;

namespace nuvra::status {

// Pops up the routes' menu for the item with the routes' preview beside it, as every list with a
// context menu shows one: none (and nothing shown) when the routes offer no menu or no preview. A
// click on the preview hands it to the routes' commitPreview while `owner` and the routes live
// (else it is deleted). `prepare`, when set, adds the list's own items to the menu before it shows. The menu
// and the preview belong to the presenter, which goes away when the menu closes. Main thread.
QMenu* showContextMenuWithPreview(const WeakDelegate<RowRoutes>& routes, const ContextMenuItem& item, QWidget* owner,
                                  const QPoint& globalPosition, const QPalette& palette,
                                  const std::function<void(QMenu*)>& prepare = nullptr);

} // namespace nuvra::status
