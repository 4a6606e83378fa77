#include "kit/RichTextView.h"

#include "kit/AccessibleFactories.h"
#include "kit/TextMetricsCache.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace nuvra::kit {

namespace {
constexpr qint64 kMaxCachedPixels = 1024 * 1024;
} // namespace

RichTextView::RichTextView(QWidget* parent) : QWidget(parent) {
    installAccessibleFactories();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    longPressTimer_.setSingleShot(true);
    longPressTimer_.setInterval(500);
    connect(&longPressTimer_, &QTimer::timeout, this, &RichTextView::fireLongPress);
}

RichTextView::~RichTextView() {
    if (pictureJob_)
        pictureJob_->cancel();
}

void RichTextView::setAttributedText(AttributedText text) {
    text_ = std::move(text);
    hoveredLink_.reset();
    pressedLink_.reset();
    longPressTimer_.stop();
    unsetCursor();
    if (focusedLink_ >= int(text_.links().runs().size()))
        focusedLink_ = -1;
    updateFocusPolicy();
    updateGeometry();
    update();
    startPicture();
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
    startPicture();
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
    startPicture();
}

bool RichTextView::liesInSight() const {
    QRect shown = rect();
    for (const QWidget* widget = this; !widget->isWindow() && widget->parentWidget(); widget = widget->parentWidget()) {
        shown = shown.translated(widget->pos()) & widget->parentWidget()->rect();
        if (shown.isEmpty())
            return false;
    }
    return true;
}

void RichTextView::startPicture() {
    if (pictureJob_)
        std::exchange(pictureJob_, nullptr)->cancel();
    if (!TextPictures::isEnabled() || text_.text().isEmpty() || width() <= 0 || hoveredLink_ || pressedLink_ ||
        !isVisible() || !liesInSight())
        return;
    const std::optional<QSize> pixels = cachedPixels();
    const auto layoutKey = TextLayoutKey::of(text_, style_, width());
    if (!pixels || !layoutKey)
        return;
    const PaintKey key = paintKey();
    if (!painted_.isNull() && key == paintedKey_)
        return;
    // The lines here, made before (by this view or another) or measured only: no text is laid out
    // on the main thread for its picture alone. A text not measured yet is measured (and then
    // placed at its height) by its owner next; its picture waits for that.
    const bool linesKept = keptLayout(width()) || TextMetricsCache::shared().findLayout(*layoutKey) ||
                           std::any_of(layouts_.begin(), layouts_.end(), [&](const LaidOutText& laid) {
                               return laid.width == width() && hasSameLines(laid, text_, style_);
                           });
    TextRuns<QColor> colours;
    int visibleLength = text_.length();
    if (linesKept) {
        const LaidOutText& laid = layoutFor(width());
        if (laid.height != height())
            return;
        colours = laid.colours;
        visibleLength = laid.visibleLength;
    } else {
        // Where the text is cut to one line, what shows of it is known from its lines only.
        const auto metrics = TextMetricsCache::shared().find(*layoutKey);
        if (style_.maximumLineCount == 1 || !metrics || metrics->height != height())
            return;
        colours = textColours(text_, style_, visibleLength);
    }
    std::optional<QString> font = TextMetricsCache::shared().fontDescription(text_.attributes().font);
    if (!font)
        return;
    TextPictureRequest request{
        text_.text(),       std::move(*font), text_.attributes().lineSpacing, style_.maximumLineCount, width(),
        std::move(colours), visibleLength,    QColor::fromRgba(key.base),     opaqueBackground_,       *pixels,
        devicePixelRatioF()};
    pictureJob_ = TextPictures::start(this, std::move(request));
    pictureJobKey_ = key;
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

QColor RichTextView::baseColor() const {
    return text_.attributes().foreground.isValid() ? text_.attributes().foreground
                                                   : palette().color(QPalette::WindowText);
}

RichTextView::PaintKey RichTextView::paintKey() const {
    // What layoutFor(width()) would give the lines of.
    return {text_.revision(),
            styleGeneration_,
            width(),
            size(),
            devicePixelRatioF(),
            baseColor().rgba(),
            opaqueBackground_.isValid() ? opaqueBackground_.rgba() : 0,
            hoveredLink_ ? hoveredLink_->start : -1,
            pressedLink_ ? pressedLink_->start : -1,
            activeLinkColor_.isValid() ? activeLinkColor_.rgba() : 0};
}

std::optional<QSize> RichTextView::cachedPixels() const {
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > kMaxCachedPixels)
        return std::nullopt;
    return pixels;
}

const QPixmap* RichTextView::cachedPicture(bool* painted) {
    const std::optional<QSize> pixels = cachedPixels();
    if (!pixels)
        return nullptr;
    const PaintKey key = paintKey();
    // Drawn on a worker, the picture needs no lines here (they are made when a link is looked for).
    if (pictureJob_ && (painted_.isNull() || !(key == paintedKey_))) {
        const std::shared_ptr<TextPictureJob> job = std::exchange(pictureJob_, nullptr);
        if (!(pictureJobKey_ == key)) {
            job->cancel();
        } else if (std::optional<QImage> picture = job->take()) {
            painted_ = QPixmap::fromImage(std::move(*picture));
            paintedKey_ = key;
            if (painted)
                *painted = true;
            return &painted_;
        }
    }
    if (painted_.isNull() || !(key == paintedKey_)) {
        const LaidOutText& laid = layoutFor(width());
        const QColor base = baseColor();
        painted_ = QPixmap(*pixels);
        painted_.setDevicePixelRatio(devicePixelRatioF());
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
    if (pictureJob_)
        std::exchange(pictureJob_, nullptr)->cancel();
    QWidget::hideEvent(event);
}

void RichTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    startPicture();
}

void RichTextView::paintEvent(QPaintEvent*) {
    // What another view handed over last goes to a worker while this one paints.
    TextPictures::flush();
    if (text_.text().isEmpty()) {
        if (opaqueBackground_.isValid())
            QPainter(this).fillRect(rect(), opaqueBackground_);
        return;
    }
    QPainter painter(this);
    if (const QPixmap* picture = cachedPicture()) {
        painter.drawPixmap(QPointF(0, 0), *picture);
    } else {
        if (opaqueBackground_.isValid())
            painter.fillRect(rect(), opaqueBackground_);
        drawText(painter, layoutFor(width()), baseColor());
    }
    paintFocusedLink(painter);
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
