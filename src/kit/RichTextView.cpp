#include "kit/RichTextView.h"

#include "kit/KitAccessibility.h"
#include "kit/TextMetricsCache.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>

namespace nuvra::kit {

RichTextView::RichTextView(QWidget* parent) : QWidget(parent) {
    installKitAccessibility();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    longPressTimer_.setSingleShot(true);
    longPressTimer_.setInterval(500);
    connect(&longPressTimer_, &QTimer::timeout, this, &RichTextView::fireLongPress);
}

RichTextView::~RichTextView() = default;

void RichTextView::setAttributedText(AttributedText text) {
    text_ = std::move(text);
    hoveredLink_.reset();
    pressedLink_.reset();
    longPressTimer_.stop();
    unsetCursor();
    updateGeometry();
    update();
}

void RichTextView::setLinkColor(const QColor& color) {
    if (style_.linkColor == color)
        return;
    style_.linkColor = color;
    styleChanged();
}

void RichTextView::setActiveLinkColor(const QColor& color) {
    activeLinkColor_ = color;
    update();
}

void RichTextView::setOpaqueBackground(const QColor& color) {
    const QColor opaque = color.isValid() && color.alpha() == 255 ? color : QColor();
    if (opaqueBackground_ == opaque)
        return;
    opaqueBackground_ = opaque;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque.isValid());
    update();
}

void RichTextView::setMaximumLineCount(int count) {
    if (style_.maximumLineCount == count)
        return;
    style_.maximumLineCount = std::max(0, count);
    styleChanged();
    updateGeometry();
}

void RichTextView::styleChanged() {
    ++styleGeneration_;
    update();
}

const LaidOutText* RichTextView::keptLayout(int width) const {
    for (const LaidOutText& laid : layouts_)
        if (laid.layout && laid.width == width && laid.revision == text_.revision() &&
            laid.styleGeneration == styleGeneration_)
            return &laid;
    return nullptr;
}

const LaidOutText& RichTextView::layoutFor(int width) const {
    if (const LaidOutText* kept = keptLayout(width))
        return *kept;
    // Only colours changed (the theme, the link colour): the lines stay, their colours are new.
    for (LaidOutText& laid : layouts_)
        if (laid.width == width && hasSameLines(laid, text_, style_)) {
            recolour(laid, text_, style_);
            laid.styleGeneration = styleGeneration_;
            return laid;
        }
    LaidOutText& slot = layouts_[size_t(nextSlot_)];
    nextSlot_ = (nextSlot_ + 1) % int(layouts_.size());
    const auto key = TextLayoutKey::of(text_, style_, width);
    // Laid out before, by this view or another (a row recycled and scrolled back to): the same
    // lines in this text's colours.
    if (const LaidOutText* shared = key ? TextMetricsCache::shared().findLayout(*key) : nullptr) {
        slot = *shared;
        recolour(slot, text_, style_);
        slot.styleGeneration = styleGeneration_;
        return slot;
    }
    slot = layOutText(text_, style_, width);
    slot.styleGeneration = styleGeneration_;
    if (key)
        TextMetricsCache::shared().insertLayout(*key, slot);
    return slot;
}

int RichTextView::heightForWidth(int width) const {
    if (text_.text().isEmpty())
        return 0;
    if (const LaidOutText* kept = keptLayout(width))
        return kept->height;
    // Measured before (by this view, another one, or ahead on a worker): no layout needed until
    // the text is painted or hit-tested.
    if (const auto key = TextLayoutKey::of(text_, style_, width))
        if (const auto metrics = TextMetricsCache::shared().find(*key))
            return metrics->height;
    return layoutFor(width).height;
}

QSize RichTextView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 300;
    // Not yet placed by its owner or a layout, the view's width is no width it will have (a new
    // child is 100 px wide): a layout at it would be thrown away. Its hint is then one line; the
    // height at its width comes from heightForWidth(), which layouts ask once they place it.
    if (!testAttribute(Qt::WA_Resized) && !isWindow())
        return QSize(width, text_.text().isEmpty() ? 0 : QFontMetrics(text_.attributes().font).height());
    return QSize(width, heightForWidth(width));
}

QSize RichTextView::minimumSizeHint() const {
    return QSize(0, 0);
}

std::optional<TextLink> RichTextView::linkAt(const QPoint& point) const {
    if (text_.links().isEmpty() || width() <= 0)
        return std::nullopt;
    const LaidOutText& laid = layoutFor(width());
    const int position = characterAt(*laid.layout, point);
    if (position < 0)
        return std::nullopt;
    if (const TextRun<QString>* run = text_.links().at(position))
        return TextLink{run->start, run->end, run->value};
    return std::nullopt;
}

void RichTextView::drawText(QPainter& painter, const LaidOutText& laid, const QColor& base) const {
    TextOverlay overlay;
    if (pressedLink_) {
        overlay = {pressedLink_->start, pressedLink_->end,
                   activeLinkColor_.isValid() ? activeLinkColor_ : style_.linkColor, hoveredLink_ == pressedLink_};
    } else if (hoveredLink_) {
        overlay = {hoveredLink_->start, hoveredLink_->end, QColor(), true};
    }
    drawLaidOutText(painter, laid, base, overlay);
}

const QPixmap* RichTextView::cachedPicture(bool* painted) {
    const LaidOutText& laid = layoutFor(width());
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    constexpr qint64 kMaxCachedPixels = 1024 * 1024;
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > kMaxCachedPixels)
        return nullptr;
    const QColor base =
        text_.attributes().foreground.isValid() ? text_.attributes().foreground : palette().color(QPalette::WindowText);
    const QRgb fill = opaqueBackground_.isValid() ? opaqueBackground_.rgba() : 0;
    const PaintKey key{laid.revision,
                       laid.styleGeneration,
                       laid.width,
                       size(),
                       ratio,
                       base.rgba(),
                       fill,
                       hoveredLink_ ? hoveredLink_->start : -1,
                       pressedLink_ ? pressedLink_->start : -1,
                       activeLinkColor_.isValid() ? activeLinkColor_.rgba() : 0};
    if (painted_.isNull() || !(key == paintedKey_)) {
        painted_ = QPixmap(pixels);
        painted_.setDevicePixelRatio(ratio);
        // Filled opaque, the picture has no alpha channel and draws as a copy.
        painted_.fill(opaqueBackground_.isValid() ? opaqueBackground_ : QColor(Qt::transparent));
        QPainter offscreen(&painted_);
        drawText(offscreen, laid, base);
        paintedKey_ = key;
        if (painted)
            *painted = true;
    }
    return &painted_;
}

void RichTextView::preparePaint() {
    if (!text_.text().isEmpty() && width() > 0)
        cachedPicture();
}

bool RichTextView::preparePaintPart() {
    if (text_.text().isEmpty() || width() <= 0)
        return false;
    if (!keptLayout(width())) {
        layoutFor(width());
        return true;
    }
    bool painted = false;
    cachedPicture(&painted);
    return painted;
}

void RichTextView::hideEvent(QHideEvent* event) {
    // A hidden view (a recycled cell's, or a part its row does not show) keeps no picture: it is
    // painted again when shown, most often with another text.
    painted_ = QPixmap();
    QWidget::hideEvent(event);
}

void RichTextView::paintEvent(QPaintEvent*) {
    if (text_.text().isEmpty()) {
        if (opaqueBackground_.isValid())
            QPainter(this).fillRect(rect(), opaqueBackground_);
        return;
    }
    QPainter painter(this);
    if (const QPixmap* picture = cachedPicture()) {
        painter.drawPixmap(QPointF(0, 0), *picture);
        return;
    }
    if (opaqueBackground_.isValid())
        painter.fillRect(rect(), opaqueBackground_);
    const QColor base =
        text_.attributes().foreground.isValid() ? text_.attributes().foreground : palette().color(QPalette::WindowText);
    drawText(painter, layoutFor(width()), base);
}

void RichTextView::mousePressEvent(QMouseEvent* event) {
    const auto link = event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : std::nullopt;
    if (!link) {
        event->ignore();
        return;
    }
    event->accept();
    pressedLink_ = link;
    pressPoint_ = event->position().toPoint();
    longPressFired_ = false;
    longPressTimer_.start();
    update();
}

void RichTextView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (pressedLink_) {
        if ((point - pressPoint_).manhattanLength() > 10)
            longPressTimer_.stop();
        setHovered(linkAt(point));
        return;
    }
    setHovered(linkAt(point));
    event->ignore();
}

void RichTextView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedLink_) {
        if (longPressFired_) {
            // The press was a long press on a link: its release is ours, not a tap of the parent.
            longPressFired_ = false;
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    longPressTimer_.stop();
    const TextLink pressed = *pressedLink_;
    pressedLink_.reset();
    update();
    const bool tapped = !longPressFired_ && linkAt(event->position().toPoint()) == pressed;
    longPressFired_ = false;
    if (tapped)
        emit linkTapped(pressed.value);
}

void RichTextView::contextMenuEvent(QContextMenuEvent* event) {
    const auto link = contextClickLongPresses_ ? linkAt(event->pos()) : std::nullopt;
    if (!link) {
        event->ignore();
        return;
    }
    event->accept();
    emit linkLongPressed(link->value, event->pos());
}

void RichTextView::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void RichTextView::setHovered(std::optional<TextLink> link) {
    if (hoveredLink_ == link)
        return;
    hoveredLink_ = std::move(link);
    if (hoveredLink_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void RichTextView::fireLongPress() {
    if (!pressedLink_)
        return;
    longPressFired_ = true;
    const TextLink pressed = *pressedLink_;
    pressedLink_.reset();
    update();
    emit linkLongPressed(pressed.value, pressPoint_);
}

} // namespace nuvra::kit
