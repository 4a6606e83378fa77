/*
 * Paints a fixed 16-pixel round badge from three stored colours. setColors works out the arrows'
 * colour from the tint and asks for the repaint in which paintEvent uses all three.
 */
#include "compose_screens/SwitchAccountBadge.h"

#include "app/ReadableColor.h"
#include "kit/Icons.h"

#include <QPainter>

namespace nuvra::compose_screens {

SwitchAccountBadge::SwitchAccountBadge(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
    setObjectName(QStringLiteral("switchAccountBadge"));
    setAccessibleName(tr("Switch account"));
    setCursor(Qt::PointingHandCursor);
}

void SwitchAccountBadge::setColors(const QColor& tint, const QColor& border) {
    tint_ = tint;
    // Made opaque before the arrows' colour is derived, so the contrast is measured against the
    // tint alone.
    tint_.setAlphaF(1);
    border_ = border;
    icon_ = app::readableTextOn(tint_, app::kSymbolContrast);
    update();
}

void SwitchAccountBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border_, 1));
    painter.setBrush(tint_);
    // The one-pixel pen straddles the outline; half a pixel in on each side keeps the whole ring
    // inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const int inset = 3;
    const QSize iconSize(kSize - 2 * inset, kSize - 2 * inset);
    painter.drawPixmap(QPoint(inset, inset),
                       kit::Icons::pixmap(QStringLiteral("arrow.up.arrow.down"), iconSize, icon_, devicePixelRatioF()));
}

} // namespace nuvra::compose_screens
