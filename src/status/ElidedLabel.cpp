#include "status/ElidedLabel.h"

#include "kit/CacheKeys.h"
#include "kit/KitAccessibility.h"
#include "kit/TextLayoutCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmapCache>
#include <cmath>
#include <limits>

namespace nuvra::status {

namespace {

kit::LaidOutText layOutLine(const QString& text, const QFont& font, int width) {
    return kit::layOutText(kit::AttributedText(text, {font, QColor(), 0}), {QColor(), 1}, width);
}

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent), font_(font()) {
    // Read as its whole text, also as a part of its row.
    kit::setAccessibleText(this, [this] { return text_; });
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    naturalWidth_ = -1;
    holdsEmoji_ = -1;
    update();
}

void ElidedLabel::setTextFont(const QFont& font) {
    font_ = font;
    fontKey_.clear();
    naturalWidth_ = -1;
    lineHeight_ = -1;
    holdsEmoji_ = -1;
    update();
}

void ElidedLabel::setTextColor(const QColor& color) {
    color_ = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void ElidedLabel::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

bool ElidedLabel::holdsEmoji() const {
    if (holdsEmoji_ < 0)
        holdsEmoji_ = kit::findEmojiClusters(text_, [this](int) { return font_; }).empty() ? 0 : 1;
    return holdsEmoji_ == 1;
}

int ElidedLabel::naturalWidth() const {
    if (naturalWidth_ >= 0)
        return naturalWidth_;
    if (holdsEmoji()) {
        const auto laid = layOutLine(text_, font_, std::numeric_limits<int>::max() / 2);
        naturalWidth_ = int(std::ceil(laid.layout->lineAt(0).naturalTextWidth()));
    } else {
        naturalWidth_ = QFontMetrics(font_).horizontalAdvance(text_);
    }
    return naturalWidth_;
}

int ElidedLabel::lineHeight() const {
    if (lineHeight_ < 0) {
        // The font's real extent, each side rounded up: the rounded metrics can be a pixel short
        // of a bold face's descenders at some sizes.
        const QFontMetricsF metrics(font_);
        lineHeight_ =
            std::max(QFontMetrics(font_).height(), int(std::ceil(metrics.ascent()) + std::ceil(metrics.descent())));
    }
    return lineHeight_;
}

QString ElidedLabel::shownText() const {
    if (naturalWidth() <= width())
        return text_;
    if (holdsEmoji())
        return layOutLine(text_, font_, width()).shownText;
    return QFontMetrics(font_).elidedText(text_, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const {
    return QSize(naturalWidth(), lineHeight());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    if (!background_.isValid() && text_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, 0), picture());
}

QString ElidedLabel::PictureKey::sharedName(const QString& fontKey) const {
    const QLatin1Char separator(':');
    return QLatin1String("nuvra.elidedlabel:") + QString::number(color) + separator +
           (hasBackground ? QString::number(background) : QString()) + separator + QString::number(alignment) +
           separator + QString::number(size.width()) + separator + QString::number(size.height()) + separator +
           kit::devicePixelRatioKey(devicePixelRatio) + separator + fontKey + separator + text;
}

const QPixmap& ElidedLabel::picture() {
    const QColor color = color_.isValid() ? color_ : palette().color(QPalette::WindowText);
    const qreal ratio = devicePixelRatioF();
    PictureKey key{text_,           font_,  color.rgba(), background_.rgba(), background_.isValid(),
                   int(alignment_), size(), ratio};
    if (!picture_.isNull() && key == pictureKey_)
        return picture_;
    pictureKey_ = std::move(key);
    // Labels showing the same text the same way (an author's name in every row of theirs) share
    // one picture: shaping a name, above all one with an emoji, costs far more than the lookup.
    if (fontKey_.isEmpty())
        fontKey_ = font_.key();
    const QString shared = pictureKey_.sharedName(fontKey_);
    if (QPixmapCache::find(shared, &picture_))
        return picture_;
    picture_ = QPixmap((QSizeF(size()) * ratio).toSize());
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(background_.isValid() ? background_ : QColor(Qt::transparent));
    if (!text_.isEmpty() && holdsEmoji()) {
        QPainter painter(&picture_);
        const auto laid = layOutLine(text_, font_, width());
        const QTextLine line = laid.layout->lineAt(0);
        const qreal free = width() - line.naturalTextWidth();
        const qreal x = alignment_ & Qt::AlignRight ? free : alignment_ & Qt::AlignHCenter ? free / 2 : 0;
        // The baseline where QPainter::drawText puts it, which places the line by whole-pixel metrics.
        const QFontMetrics metrics(font_);
        const qreal room = height() - metrics.height();
        const qreal top = alignment_ & Qt::AlignBottom ? room : alignment_ & Qt::AlignVCenter ? room / 2 : 0;
        painter.translate(x, top + metrics.ascent() - line.ascent());
        kit::drawLaidOutText(painter, laid, color);
    } else if (!text_.isEmpty()) {
        QPainter painter(&picture_);
        painter.setFont(font_);
        painter.setPen(color);
        painter.drawText(rect(), int(alignment_), shownText());
    }
    QPixmapCache::insert(shared, picture_);
    return picture_;
}

void ElidedLabel::hideEvent(QHideEvent* event) {
    // A hidden label (a recycled cell's) keeps no picture; it paints a new one when shown again.
    picture_ = QPixmap();
    QWidget::hideEvent(event);
}

} // namespace nuvra::status
