/*
 * Puts the installed family that QFontInfo resolves into the application font, leaving it
 * unchanged when both names already match.
 */
#include "shell/DefaultFontFamily.h"

#include <QApplication>
#include <QFontInfo>

namespace nuvra::shell {

void nameTheDefaultFontFamily() {
    QFont font = QApplication::font();
    const QString installed = QFontInfo(font).family();
    if (installed.isEmpty() || installed == font.family())
        return;
    font.setFamilies({installed});
    QApplication::setFont(font);
}

} // namespace nuvra::shell
