/*
 * Puts the family that QFontInfo reports as really used into the application font, keeping its
 * other attributes such as size.
 */
#include "app/shell/DefaultFontFamily.h"

#include <QApplication>
#include <QFontInfo>

namespace nuvra::app::shell {

void nameTheDefaultFontFamily() {
    QFont font = QApplication::font();
    const QString installed = QFontInfo(font).family();
    if (installed.isEmpty() || installed == font.family())
        return;
    font.setFamilies({installed});
    QApplication::setFont(font);
}

} // namespace nuvra::app::shell
