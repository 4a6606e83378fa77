#pragma once

#include "app/ResponderTheme.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QColor>
#include <QWidget>

namespace nuvra::status {

// The icon button inside a ToggleButton: draws its icon in its tint, inset on every side, scaled
// while the toggle pulses, and a ring round it while it has the keyboard focus.
class ToggleIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleIconButton(QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const { return iconName_; }
    void setTint(const QColor& color);
    QColor tint() const { return tint_; }
    void setImageInset(int inset);
    int imageInset() const { return inset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The icon at a side, looked up again only when the name, side, tint or pixel ratio change.
    const QPixmap& icon(int side);

    QString iconName_;
    QColor tint_;
    int inset_ = 0;
    QPixmap icon_;
    QString iconKey_;
    int iconSide_ = 0;
    QColor iconTint_;
    qreal iconRatio_ = 0;
};

// A square icon button with an on/off state (liked, retweeted): the icon and its tint follow the
// state, and the background shows the highlight colour while the pointer hovers over it.
class ToggleButton : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    // Icons by symbol name; an empty active image means the same icon in both states.
    explicit ToggleButton(const QString& image, const QString& activeImage = QString(), QWidget* parent = nullptr);

    bool isActive() const { return isActive_; }
    void setActive(bool active) { isActive_ = active; }
    QColor inactiveTintColor() const { return inactiveTintColor_; }
    void setInactiveTintColor(const QColor& color) { inactiveTintColor_ = color; }
    QColor activeTintColor() const { return activeTintColor_; }
    void setActiveTintColor(const QColor& color) { activeTintColor_ = color; }
    QColor highlightColor() const { return highlightColor_; }
    void setHighlightColor(const QColor& color) { highlightColor_ = color; }
    const QString& image() const { return image_; }
    const QString& activeImage() const { return activeImage_; }
    ToggleIconButton* button() const { return button_; }
    // The colour behind the icon: the highlight while hovered, else none.
    QColor backgroundColor() const { return background_; }

    // Icon and tint of the current state.
    virtual void updateAppearance();

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    virtual void hovering(bool entered);
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isActive_ = false;
    QColor inactiveTintColor_;
    QColor activeTintColor_;
    QColor highlightColor_;
    QString image_;
    QString activeImage_;
    ToggleIconButton* button_;
    QColor background_;
};

} // namespace nuvra::status
