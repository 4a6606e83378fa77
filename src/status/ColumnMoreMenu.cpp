#include "status/ColumnMoreMenu.h"

#include <QCoreApplication>
#include <QMenu>

namespace nuvra::status {

QMenu* popUpColumnMoreMenu(QWidget* owner, QWidget* sender, const std::optional<model::Column>& column,
                           const std::function<QList<QAction*>(QMenu*)>& makeActions,
                           const std::function<void(QMenu*)>& applyPalette) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("moreMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (column && column->object().isValid()) {
        if (const std::optional<model::ColumnType> type = column->columnType())
            menu->setTitle(type->title());
    }
    if (!menu->title().isEmpty())
        menu->addSection(menu->title());
    menu->addActions(makeActions(menu));
    menu->addSeparator();
    menu->addAction(QCoreApplication::translate("ColumnMoreMenu", "Cancel"));
    if (applyPalette)
        applyPalette(menu);
    const QPoint at =
        sender ? sender->mapToGlobal(QPoint(0, sender->height())) : owner->mapToGlobal(QPoint(owner->width() / 2, 0));
    menu->popup(at);
    return menu;
}

} // namespace nuvra::status
