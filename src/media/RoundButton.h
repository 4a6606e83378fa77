#pragma once

#include <QPushButton>

namespace nuvra::media {

// The round 48-pixel buttons over pictures and videos: a white symbol on translucent black.
QPushButton* makeRoundButton(const QString& symbol, const QString& accessibleName, QWidget* parent);
// Draws the button's symbol again (a play button that turns into pause).
void setRoundButtonSymbol(QPushButton* button, const QString& symbol);

} // namespace nuvra::media
