#include "kit/PaletteColors.h"

#include <QWidget>

namespace nuvra::kit {

QPalette withColors(QPalette palette, PaletteColors colors) {
    for (const auto& [role, color] : colors)
        palette.setColor(role, color);
    return palette;
}

void setPaletteColors(QWidget* widget, PaletteColors colors) {
    // Already the widget's own colours (a tint the new theme keeps): setting them again would
    // change nothing, after resolving the palette against every ancestor's.
    const QPalette& current = widget->palette();
    QPalette next = withColors(current, colors);
    if (next == current && next.resolveMask() == current.resolveMask())
        return;
    widget->setPalette(next);
}

QColor blend(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace nuvra::kit
