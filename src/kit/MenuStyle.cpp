/*
 * Wraps a base style to give menus a flat panel, a thin frame and text section titles, and to save
 * work on text fields and a few standard icons. Each override handles its own cases and passes the
 * rest to QProxyStyle. Section titles are measured in sizeFromContents and drawn in drawControl
 * with the same font and paddings, so the two must change together. Field faces are drawn once
 * into pixmaps held in fieldFaces_ and copied from there; the chosen icons are handed out as
 * engines that ask the base style later.
 */
#include "kit/MenuStyle.h"

#include "kit/DeferredIconEngine.h"
#include "kit/PaletteColors.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFrame>
#include <QStyleOptionMenuItem>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace nuvra::kit {

namespace {

constexpr int kMenuMargin = 4;
constexpr int kSectionPadding = 6;
constexpr int kSectionIndent = 12;

// A separator without text is not a title, so it keeps the base style's line. The cast gives null
// for an option of another type, which also answers false.
bool isSectionTitle(const QStyleOption* option) {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item && item->menuItemType == QStyleOptionMenuItem::Separator && !item->text.isEmpty();
}

QFont sectionFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    // A 10 point font becomes 9 points. A font sized in pixels reports -1 here and is not scaled.
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.9 : base.pointSizeF());
    return font;
}

// Text field faces kept at most: a few sizes of field in a few themes' colours.
constexpr qsizetype kMaxFieldFaces = 32;

// What a field's face is drawn from: its size, pixel ratio, state, frame and every colour of the
// group it is drawn in.
QByteArray fieldFaceKey(const QStyleOptionFrame& frame, qreal ratio) {
    struct Key {
        int width = 0, height = 0;
        qreal ratio = 0;
        int state = 0, lineWidth = 0, midLineWidth = 0, features = 0, shape = 0;
        std::array<QRgb, QPalette::NColorRoles> colors{};
    } key;
    // Only the size goes in, not the position: fields of equal looks at different places share one
    // face, which is drawn at the origin and copied to where it is needed.
    key.width = frame.rect.width();
    key.height = frame.rect.height();
    key.ratio = ratio;
    key.state = int(frame.state);
    key.lineWidth = frame.lineWidth;
    key.midLineWidth = frame.midLineWidth;
    key.features = int(frame.features);
    key.shape = int(frame.frameShape);
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        key.colors[size_t(role)] = frame.palette.color(QPalette::ColorRole(role)).rgba();
    // The byte array copies the struct, so it stays valid after the local key is gone.
    return {reinterpret_cast<const char*>(&key), qsizetype(sizeof key)};
}

// A style's standard icon asked of the style when first drawn or measured.
class DeferredStandardIcon final : public DeferredIconEngine {
public:
    // `option`, when given, is kept as a plain style option (its direction, palette and state).
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap pixmap, const QStyleOption* option,
                         const QWidget* widget)
        : style_(const_cast<QStyle*>(style)), pixmap_(pixmap), widget_(const_cast<QWidget*>(widget)) {
        // Copied because the icon may be drawn long after the caller's option is gone.
        if (option)
            option_ = *option;
    }

    QString key() const override { return QStringLiteral("DeferredStandardIcon"); }
    QIconEngine* clone() const override {
        return copyMadeInto(new DeferredStandardIcon(style_, pixmap_, option_ ? &*option_ : nullptr, widget_));
    }

protected:
    // The style held here is MenuStyle's base, not MenuStyle itself, whose standardIcon would
    // answer with another deferred icon. When the style has been destroyed the result is an empty
    // icon.
    QIcon make() override {
        return style_ ? style_->standardIcon(pixmap_, option_ ? &*option_ : nullptr, widget_) : QIcon();
    }
    bool willBeNull() const override { return !style_; }

private:
    // Guarded pointers, since an icon can outlive both the style and the widget it was asked for;
    // a destroyed widget is passed on as null.
    QPointer<QStyle> style_;
    QStyle::StandardPixmap pixmap_;
    std::optional<QStyleOption> option_;
    QPointer<QWidget> widget_;
};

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
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so a 100 by
        // 50 option is drawn as 99 by 49 to keep the right and bottom edges inside.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    if (element == PE_PanelMenu) {
        painter->fillRect(option->rect, option->palette.color(QPalette::Window));
        return;
    }
    // When the face cannot be copied faithfully, drawFieldFace returns false and the base style
    // draws the field directly below.
    if (element == PE_PanelLineEdit && drawFieldFace(option, painter, widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Draws a text field's panel from a cached pixmap, filling the cache on a miss. It returns false,
// having painted nothing, for an option of another type, an empty rectangle, a painter without a
// device, or a transform that scales, rotates or moves by part of a pixel.
bool MenuStyle::drawFieldFace(const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    // A copy lands on the pixels the style would draw only under a translation by whole pixels.
    const QTransform& transform = painter->transform();
    if (!frame || frame->rect.isEmpty() || !painter->device() || transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::round(transform.dx()) || transform.dy() != std::round(transform.dy()))
        return false;
    const qreal ratio = painter->device()->devicePixelRatio();
    const QByteArray key = fieldFaceKey(*frame, ratio);
    auto face = fieldFaces_.constFind(key);
    if (face == fieldFaces_.constEnd()) {
        // Sized in device pixels: a 100 by 24 field at ratio 1.5 gets a 150 by 36 pixmap, and
        // setting the ratio makes it cover 100 by 24 again when drawn.
        QPixmap picture((QSizeF(frame->rect.size()) * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QStyleOptionFrame at(*frame);
        at.rect = QRect(QPoint(0, 0), frame->rect.size());
        {
            // The inner scope ends this painter before the pixmap is copied into the cache.
            QPainter offscreen(&picture);
            // Named explicitly: the virtual call would enter drawFieldFace again, miss the cache
            // again and never end.
            QProxyStyle::drawPrimitive(PE_PanelLineEdit, &at, &offscreen, widget);
        }
        // The whole cache is dropped when a 33rd face is needed. This comes before the insert,
        // because clearing would invalidate the iterator drawn from below.
        if (fieldFaces_.size() >= kMaxFieldFaces)
            fieldFaces_.clear();
        face = fieldFaces_.insert(key, picture);
    }
    painter->drawPixmap(frame->rect.topLeft(), *face);
    return true;
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    if (element == CE_MenuItem && isSectionTitle(option)) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        painter->save();
        painter->setFont(sectionFont(item->font));
        painter->setPen(option->palette.color(QPalette::PlaceholderText));
        // Takes off what sizeFromContents added: 12 at each side, 6 above and 3 below. A title
        // whose font is 14 high gets an item 23 high, which leaves 14 for the text.
        const QRect text =
            option->rect.adjusted(kSectionIndent, kSectionPadding, -kSectionIndent, -kSectionPadding / 2);
        // Elided with the painter's metrics after the section font is set, so a title wider than
        // its menu ends in an ellipsis instead of being cut.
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
        return {metrics.horizontalAdvance(item->text) + 2 * kSectionIndent,
                metrics.height() + kSectionPadding + kSectionPadding / 2};
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    // Matches the one pixel frame drawn for PE_FrameMenu; a thicker frame needs a larger width
    // here.
    case PM_MenuPanelWidth: return 1;
    case PM_MenuVMargin: return kMenuMargin;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QIcon MenuStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const {
    // The icons widgets make as they are made, long before they show them (a menu bar's extension
    // button, a text field's clear button); the base style reads only an option's direction for them.
    const bool deferred = standardIcon == SP_ToolBarHorizontalExtensionButton ||
                          standardIcon == SP_ToolBarVerticalExtensionButton || standardIcon == SP_LineEditClearButton;
    // The QIcon takes ownership of the engine, so nothing else has to delete it.
    if (deferred && baseStyle())
        return QIcon(new DeferredStandardIcon(baseStyle(), standardIcon, option, widget));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

} // namespace nuvra::kit
