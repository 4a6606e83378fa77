#include "status/StatusFonts.h"

#include "kit/PaletteColors.h"
#include "status/ElidedLabel.h"
#include "status/TimestampLabel.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <cmath>

namespace nuvra::status {

QFont systemFont(double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

void setTextColor(QWidget* label, const QColor& color) {
    // The row's own painted labels keep their colour themselves: no palette to resolve and pass on.
    if (auto* timestamp = qobject_cast<TimestampLabel*>(label))
        return timestamp->setTextColor(color);
    if (auto* elided = qobject_cast<ElidedLabel*>(label))
        return elided->setTextColor(color);
    kit::setPaletteColors(label, {{QPalette::WindowText, color}, {QPalette::Text, color}});
}

} // namespace nuvra::status
