/*
 * Defines installKitAccessibility() with an empty body, so calling it has no effect.
 */
#include "platform/ui/KitAccessibility.h"

#include <QAccessible>

namespace platform {

void installKitAccessibility() {
}

} // namespace platform
