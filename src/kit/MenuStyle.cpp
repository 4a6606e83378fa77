#include "kit/MenuStyle.h"

#include "kit/PaletteColors.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace nuvra::kit {

namespace {

constexpr int menuMargin = 4;
constexpr int sectionPadding = 6;
constexpr int sectionIndent = 12;

bool isSectionTitle(const QStyleOption* option) {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item && item->menuItemType == QStyleOptionMenuItem::Separator && !item->text.isEmpty();
}

QFont sectionFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.9 : base.pointSizeF());
    return font;
}

} // namespace

QColor MenuStyle::frameColor(const QPalette& palette) {
    return blend(palette.color(QPalette::Window), palette.color(QPalette::Text), 0.25);
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == PE_FrameMenu) {
        painter->save();
        painter->setPen(frameColor(option->palette));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    if (element == PE_PanelMenu) {
        painter->fillRect(option->rect, option->palette.color(QPalette::Window));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    if (element == CE_MenuItem && isSectionTitle(option)) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        painter->save();
        painter->setFont(sectionFont(item->font));
        painter->setPen(option->palette.color(QPalette::PlaceholderText));
        const QRect text = option->rect.adjusted(sectionIndent, sectionPadding, -sectionIndent, -sectionPadding / 2);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(item->text, Qt::ElideRight, text.width()));
        painter->restore();
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
    if (type == CT_MenuItem && isSectionTitle(option)) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const QFontMetrics metrics(sectionFont(item->font));
        return {metrics.horizontalAdvance(item->text) + 2 * sectionIndent,
                metrics.height() + sectionPadding + sectionPadding / 2};
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_MenuPanelWidth: return 1;
    case PM_MenuVMargin: return menuMargin;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

} // namespace nuvra::kit
