/*
 * Picks the form by the width of the anchor's top-level window, which also becomes the parent: 599
 * gives a BottomSheet, 600 a Popover whose anchor rectangle is mapped to global coordinates.
 */
#include "kit/PopoverPresentation.h"

#include "kit/BottomSheet.h"
#include "kit/Popover.h"

namespace nuvra::kit {

QWidget* presentPopover(QWidget* content, QWidget* anchorWidget, const QRect& anchorRect) {
    QWidget* window = anchorWidget->window();
    if (window->width() < kCompactWidth) {
        auto* sheet = new BottomSheet(content, window);
        sheet->present();
        return sheet;
    }
    auto* popover = new Popover(content, window);
    popover->showAt(QRect(anchorWidget->mapToGlobal(anchorRect.topLeft()), anchorRect.size()));
    return popover;
}

} // namespace nuvra::kit
