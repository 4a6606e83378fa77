#include "status/StatusFonts.h"

#include "kit/PaletteColors.h"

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
    kit::setPaletteColors(label, {{QPalette::WindowText, color}, {QPalette::Text, color}});
}

} // namespace nuvra::status
