/*
 * Turns a form's colours and text sizes into the palette roles and fonts that its labels and
 * controls draw with.
 */
#include "kit/FormRow.h"

#include "kit/PaletteColors.h"

#include <QApplication>

#include <cmath>

namespace nuvra::kit {

FormRow::FormRow(const QString& reuseIdentifier, QWidget* parent) : TableViewCell(reuseIdentifier, parent) {}

QFont formFont(double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Rounded to a whole pixel and kept at 1 or more, since Qt refuses a pixel size of zero or
    // less: 12.5 gives 13, and 0.2 gives 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

void setFormTextColor(QWidget* label, const QColor& color) {
    setPaletteColors(label, {{QPalette::WindowText, color}, {QPalette::Text, color}});
}

void applyControlColors(QWidget* control, const FormColors& colors) {
    setPaletteColors(control, {{QPalette::Highlight, colors.tint},
                               {QPalette::HighlightedText, Qt::white},
                               {QPalette::Button, colors.rowBackground},
                               {QPalette::ButtonText, colors.text},
                               {QPalette::Mid, colors.separator},
                               {QPalette::WindowText, colors.text}});
}

} // namespace nuvra::kit
