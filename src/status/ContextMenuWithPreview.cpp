#include "status/ContextMenuWithPreview.h"

#include "kit/Icons.h"
#include "kit/PreviewMenu.h"

#include <QMenu>
#include <QPointer>

namespace nuvra::status {

QMenu* showContextMenuWithPreview(const WeakDelegate<RowRoutes>& routes, const ContextMenuItem& item, QWidget* owner,
                                  const QPoint& globalPosition, const QPalette& palette,
                                  const std::function<void(QMenu*)>& prepare) {
    RowRoutes* host = routes.get();
    if (!host || !owner)
        return nullptr;
    QMenu* menu = host->contextMenu(item);
    if (!menu)
        return nullptr;
    QWidget* preview = host->previewController(item);
    if (!preview) {
        delete menu;
        return nullptr;
    }
    if (prepare)
        prepare(menu);
    // Symbols are drawn again in the menu's own text colour.
    const QColor text = palette.color(QPalette::Text);
    for (QAction* action : menu->actions()) {
        const QString symbol = action->property("symbol").toString();
        if (!symbol.isEmpty())
            action->setIcon(kit::Icons::icon(symbol, text));
    }
    menu->setPalette(palette);
    auto* presenter = new kit::PreviewMenu(menu, preview, owner);
    presenter->setPalette(palette);
    QObject::connect(presenter, &kit::PreviewMenu::committed, owner, [routes](QWidget* committed) {
        if (RowRoutes* host = routes.get())
            host->commitPreview(committed);
        else
            delete committed;
    });
    presenter->popup(globalPosition);
    return menu;
}

} // namespace nuvra::status
