#include "app/UnreadBadge.h"

#include "kit/PaletteColors.h"

#include <QPainter>

namespace nuvra::app {

namespace {

constexpr qreal kBadgeCornerRadius = 4;
constexpr int kExtraWidth = 8;
const QMargins kTextInsets(4, 2, 4, 2); // left, top, right, bottom

QPainterPath bottomRoundedRect(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.arcTo(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius, 0, -90);
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius, 270, -90);
    path.closeSubpath();
    return path;
}

// A tint with alpha as it looks over the background, at full alpha: the badge sits on rows that
// scroll beneath it, which must not show through.
QColor opaqueOver(const QColor& color, const QColor& background) {
    QColor opaque = color;
    opaque.setAlphaF(1);
    return kit::blend(background, opaque, color.alphaF());
}

} // namespace

UnreadBadge::UnreadBadge(QWidget* parent) : QLabel(parent) {
    QFont badgeFont = font();
    badgeFont.setPointSizeF(13);
    badgeFont.setWeight(QFont::DemiBold);
    setFont(badgeFont);
    setAlignment(Qt::AlignCenter);
    registerForThemeChanges();
}

void UnreadBadge::setCount(int count) {
    setText(QString::number(count));
    // The digits alone say nothing of what they count.
    setAccessibleName(count == 1 ? tr("1 new tweet") : tr("%n new tweets", nullptr, count));
    setVisible(count != 0);
}

void UnreadBadge::setMaskShape(MaskShape shape) {
    maskShape_ = shape;
    update();
}

QRect UnreadBadge::textRect() const {
    return rect().marginsRemoved(kTextInsets);
}

QSize UnreadBadge::sizeHint() const {
    return QLabel::sizeHint() + QSize(kExtraWidth, 0);
}

QSize UnreadBadge::minimumSizeHint() const {
    return QLabel::minimumSizeHint() + QSize(kExtraWidth, 0);
}

void UnreadBadge::onThemeChange(const Theme& theme, const QColor&, const QColor& mutedTint) {
    background_ = opaqueOver(mutedTint, theme.mainBackground());
    update();
}

const QPainterPath& UnreadBadge::attachedMask() const {
    updateMasks();
    return attachedMask_;
}

const QPainterPath& UnreadBadge::detachedMask() const {
    updateMasks();
    return detachedMask_;
}

void UnreadBadge::updateMasks() const {
    if (maskSize_ == size())
        return;
    maskSize_ = size();
    const QRectF bounds = rect();
    attachedMask_ = bottomRoundedRect(bounds, kBadgeCornerRadius);
    detachedMask_ = QPainterPath();
    detachedMask_.addRoundedRect(bounds, kBadgeCornerRadius, kBadgeCornerRadius);
}

void UnreadBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (maskShape_) {
    case MaskShape::None: painter.fillRect(rect(), background_); break;
    case MaskShape::Attached: painter.fillPath(attachedMask(), background_); break;
    case MaskShape::Detached: painter.fillPath(detachedMask(), background_); break;
    }
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(textRect(), int(alignment()), text());
}

} // namespace nuvra::app
