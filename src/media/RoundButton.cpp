/*
 * Builds the translucent round buttons laid over media and draws their white symbols. Creation
 * goes through the same setter that later swaps the symbol, so the icon and the "symbol" property
 * change together.
 */
#include "media/RoundButton.h"

#include "kit/Icons.h"

namespace nuvra::media {

QPushButton* makeRoundButton(const QString& symbol, const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(48, 48);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(22, 22));
    // The 24-pixel radius is half of the fixed 48, which makes the square a circle.
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0, 0, 0, 178); border: none; border-radius: "
                                         "24px; } QPushButton:focus { border: 2px solid white; }"));
    setRoundButtonSymbol(button, symbol);
    return button;
}

void setRoundButtonSymbol(QPushButton* button, const QString& symbol) {
    button->setIcon(kit::Icons::icon(symbol, Qt::white));
    button->setProperty("symbol", symbol);
}

} // namespace nuvra::media
