#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>
#include <utility>

class QWidget;

namespace nuvra::kit {

using PaletteColors = std::initializer_list<std::pair<QPalette::ColorRole, QColor>>;

// The palette with these roles set (in every colour group), the others as they are.
QPalette withColors(QPalette palette, PaletteColors colors);

// Sets these roles of the widget's own palette (a label's text, a line's colour), leaving the others.
void setPaletteColors(QWidget* widget, PaletteColors colors);

// The colour `t` of the way from `from` to `to` (0: from, 1: to), alpha included.
QColor blend(const QColor& from, const QColor& to, qreal t);

} // namespace nuvra::kit
