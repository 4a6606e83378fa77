#include "kit/PaletteColors.h"

#include <QWidget>

namespace nuvra::kit {

QPalette withColors(QPalette palette, PaletteColors colors) {
    for (const auto& [role, color] : colors)
        palette.setColor(role, color);
    return palette;
}

void setPaletteColors(QWidget* widget, PaletteColors colors) {
    widget->setPalette(withColors(widget->palette(), colors));
}

} // namespace nuvra::kit
