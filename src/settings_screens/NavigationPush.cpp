/*
 * Climbs from a widget's parent to the nearest navigation stack and pushes a screen there; a null
 * starting widget counts as having no stack.
 */
#include "settings_screens/NavigationPush.h"

#include "kit/NavigationStack.h"

#include <QWidget>

namespace nuvra::settings_screens {

void pushFrom(QWidget* from, QWidget* screen) {
    for (QWidget* widget = from ? from->parentWidget() : nullptr; widget; widget = widget->parentWidget()) {
        if (auto* stack = qobject_cast<kit::NavigationStack*>(widget)) {
            stack->push(screen, true);
            return;
        }
    }
    delete screen;
}

} // namespace nuvra::settings_screens
