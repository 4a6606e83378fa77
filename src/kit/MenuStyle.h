#pragma once

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

namespace nuvra::kit {

// The application's style with menus drawn for both themes: a visible frame around the menu (a
// dark menu's own shade of its window colour vanishes against a dark window), a margin inside it,
// and section titles in the menu's secondary text colour on a row of their own, clear of the top
// border. The icons that widgets make as they are made (a menu bar's extension button, a text
// field's clear button) are the base style's, asked of it when first drawn or measured: its picture
// files are probed against every installed image plug-in, which would load them all while the window
// is being built. Everything else is the base style's.
class MenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // The frame's colour for a menu palette: the text colour a quarter of the way into the window's.
    static QColor frameColor(const QPalette& palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const override;

private:
    bool drawFieldFace(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

    mutable QHash<QByteArray, QPixmap> fieldFaces_;
};

} // namespace nuvra::kit
