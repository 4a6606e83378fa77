/*
 * An event filter on the whole application catches a menu's Polish event, before the menu is first
 * drawn, and applies the current theme's palette with the tint from the settings, or the theme's
 * own where none is set.
 */
#include "app/MenuTheming.h"

#include "app/ColorHelpers.h"
#include "app/SystemAppearance.h"
#include "app/Theme.h"
#include "app/ThemeSettings.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

namespace nuvra::app {

void MenuTheming::install() {
    static MenuTheming* installed = nullptr;
    // Later calls do nothing, so a menu is not given its palette twice per polish.
    if (installed)
        return;
    installed = new MenuTheming(qApp);
    qApp->installEventFilter(installed);
}

bool MenuTheming::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            // The style of the window the menu opens over; a menu without a parent takes the system's.
            const QWidget* over = menu->parentWidget() ? menu->parentWidget() : menu;
            if (const ThemePtr theme = Theme::current(interfaceStyleOf(over))) {
                const auto tintText = ThemeSettings::tintColorText();
                theme->applyMenuPalette(menu, tintText ? colorFromHex(*tintText) : theme->tint());
            }
        }
    }
    // Passed on even when handled: the menu still has to polish itself.
    return QObject::eventFilter(watched, event);
}

} // namespace nuvra::app
