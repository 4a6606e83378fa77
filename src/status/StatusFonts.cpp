#include "status/StatusFonts.h"

#include <QApplication>
#include <cmath>

namespace nuvra::status {

QFont systemFont(double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

} // namespace nuvra::status
