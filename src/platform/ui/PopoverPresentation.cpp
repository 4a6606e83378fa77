#include "platform/ui/PopoverPresentation.h"

#include "platform/ui/BottomSheet.h"
#include "platform/ui/Popover.h"

namespace nuvra::platform::ui {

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

} // namespace nuvra::platform::ui
