#pragma once

#include <QProxyStyle>

namespace nuvra::kit {

// Scroll bars in the manner of scroll indicators: a track in the view's base colour and a rounded
// thumb, without arrow buttons. Painting one is a fill and a rounded rectangle, where the desktop
// style draws gradients on every scroll step; a list repaints its bar on every frame it scrolls.
class ScrollIndicatorStyle : public QProxyStyle {
public:
    // One instance serves every table: it keeps no state of its own, and each instance would build a
    // whole desktop style underneath. Lives as long as the application.
    static ScrollIndicatorStyle* shared();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    ScrollIndicatorStyle();
};

} // namespace nuvra::kit
