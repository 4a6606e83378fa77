#pragma once

#include <QFont>

namespace nuvra::status {

// The system font at a size in points of the views (one point = one device-independent pixel) and
// a weight; sizes are the base size plus the "textSize" offset.
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);

// Colours a label's text, whichever role it draws with: a label inside a list's viewport inherits
// the viewport's base background and draws in the Text role, elsewhere in WindowText.
void setTextColor(QWidget* label, const QColor& color);

} // namespace nuvra::status
