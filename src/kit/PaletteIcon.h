#pragma once

#include <QString>

class QAbstractButton;

namespace nuvra::kit {

// Gives the button the template icon `name` in its palette's button text colour, drawn again
// whenever that palette changes: a bar item follows the colours of the bar it is shown in, and of
// every theme after, instead of keeping the colour it was made with.
void setPaletteIcon(QAbstractButton* button, const QString& name);

} // namespace nuvra::kit
