#include "kit/KeyboardMenus.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace nuvra::kit {

namespace {
QAction* firstChoosable(const QMenu* menu) {
    for (QAction* action : menu->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            return action;
    return nullptr;
}
} // namespace

void KeyboardMenus::install() {
    static KeyboardMenus* installed = nullptr;
    if (installed)
        return;
    installed = new KeyboardMenus(qApp);
    qApp->installEventFilter(installed);
}

bool KeyboardMenus::eventFilter(QObject* watched, QEvent* event) {

    switch (event->type()) {
    case QEvent::KeyPress: keyboardLast_ = true; break;
    case QEvent::ContextMenu:
        keyboardLast_ = static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin: keyboardLast_ = false; break;
    case QEvent::Show:
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && keyboardLast_) {
            if (QAction* first = menu->activeAction() ? nullptr : firstChoosable(menu))
                menu->setActiveAction(first);
            // Again after the menu's own showing, should that clear what is active.
            QTimer::singleShot(0, menu, [menu = QPointer<QMenu>(menu)] {
                if (menu && menu->isVisible() && !menu->activeAction())
                    if (QAction* first = firstChoosable(menu))
                        menu->setActiveAction(first);
            });
        }
        break;
    case QEvent::Leave:
        // A menu drops its entry when the pointer leaves it, also when the pointer only rested
        // where a window appeared or went: the keyboard's entry stays until the pointer is used.
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && keyboardLast_ && menu->activeAction()) {
            QTimer::singleShot(0, menu, [menu = QPointer<QMenu>(menu), kept = QPointer<QAction>(menu->activeAction())] {
                if (menu && kept && menu->isVisible() && !menu->activeAction() && menu->actions().contains(kept))
                    menu->setActiveAction(kept);
            });
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nuvra::kit
