#pragma once

#include "app/ResponderTheme.h"

#include <QLabel>
#include <QPainterPath>

namespace nuvra::app {

// The counter a timeline column shows in its bar while unread statuses lie above the visible ones. Its background is the muted tint; the text colour is left to its user. Two outlines are
// kept for the current size: attachedMask (only the bottom corners rounded, for a badge sitting
// against the list's top edge) and detachedMask (all four rounded); the user chooses one with
// setMaskShape(), and the badge draws its background in that outline.
class UnreadBadge : public QLabel, public ResponderTheme {
    Q_OBJECT
public:
    enum class MaskShape { None, Attached, Detached };

    explicit UnreadBadge(QWidget* parent = nullptr);

    // Shows the count in decimal digits; hidden exactly when it is 0.
    void setCount(int count);

    const QPainterPath& attachedMask() const;
    const QPainterPath& detachedMask() const;
    void setMaskShape(MaskShape shape);
    MaskShape maskShape() const { return maskShape_; }

    // Where the text is drawn: the bounds inset by 2 at top and bottom and 4 left and right.
    QRect textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChange(const Theme& theme, const QColor& tint, const QColor& mutedTint) override;

    QColor backgroundColor() const { return background_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMasks() const;

    // Remade whenever the size differs from the one they were made for.
    mutable QSize maskSize_;
    mutable QPainterPath attachedMask_;
    mutable QPainterPath detachedMask_;
    MaskShape maskShape_ = MaskShape::None;
    QColor background_;
};

} // namespace nuvra::app
