#include "status/TimestampLabel.h"

#include "kit/CacheKeys.h"
#include "platform/Scheduler.h"
#include "platform/Settings.h"
#include "status/MinuteTick.h"
#include "status/DateTexts.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyle>

namespace nuvra::status {

namespace {

QDateTime schedulerNow() {
    return platform::Scheduler::shared().now();
}

} // namespace

TimestampLabel::TimestampLabel(QWidget* parent) : QLabel(parent), clock_(schedulerNow) {
    formatObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString(kFormatChangeNotification), [this](const platform::Notification&) { updateFormat(); });
    MinuteTick::followWhileShown(this, [this] { minuteDidPass(); });
    updateText();
}

void TimestampLabel::setDate(const std::optional<QDateTime>& date) {
    date_ = date;
    updateText();
}

void TimestampLabel::setClock(Clock clock) {
    clock_ = clock ? std::move(clock) : Clock(schedulerNow);
}

void TimestampLabel::minuteDidPass() {
    const QString before = text();
    const QSize size = sizeHint();
    updateText();
    if (text() == before)
        return;
    if (sizeHint() != size) {
        updateGeometry();
        emit formatChanged();
    }
}

void TimestampLabel::updateText() {
    if (!date_) {
        setText(QStringLiteral("..."));
        return;
    }
    if (platform::settings::dateFormat() == QLatin1String("relative"))
        setText(relativeText(date_->secsTo(clock_()), locale()));
    else
        setText(absoluteText(*date_, locale()));
}

void TimestampLabel::updateFormat() {
    updateText();
    updateGeometry();
    // The rows place this label themselves; a new format usually changes its width.
    emit formatChanged();
}

void TimestampLabel::setTextColor(const QColor& color) {
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void TimestampLabel::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    const bool ownColor = color_.isValid();
    PictureKey key{text(),        ownColor ? 0 : palette().cacheKey(),
                   color_.rgba(), isEnabled(),
                   font(),        int(alignment()),
                   size(),        contentsRect(),
                   ratio,         layoutDirection()};
    if (picture_.isNull() || !(key == pictureKey_)) {
        pictureKey_ = std::move(key);
        // Labels showing the same age the same way ("2h" in many rows at once) share one picture:
        // a row coming into view copies it instead of shaping its text in that frame.
        const QBrush& pen = palette().brush(foregroundRole());
        QString shared;
        if (ownColor)
            shared = pictureKey_.sharedName(color_);
        else if (pen.style() == Qt::SolidPattern)
            shared = pictureKey_.sharedName(pen.color());
        if (shared.isEmpty() || !QPixmapCache::find(shared, &picture_)) {
            picture_ = QPixmap((QSizeF(size()) * ratio).toSize());
            if (picture_.isNull())
                return;
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(Qt::transparent);
            QPainter offscreen(&picture_);
            offscreen.setFont(font());
            offscreen.setLayoutDirection(layoutDirection());
            // As QLabel paints a plain text; in the label's own colour, with the pen the style would
            // make of it.
            if (ownColor)
                offscreen.setPen(QPen(color_, offscreen.pen().widthF()));
            style()->drawItemText(&offscreen, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                                  palette(), isEnabled(), text(), ownColor ? QPalette::NoRole : foregroundRole());
            offscreen.end();
            if (!shared.isEmpty())
                QPixmapCache::insert(shared, picture_);
        }
    }
    QPainter painter(this);
    drawFrame(&painter);
    painter.drawPixmap(QPointF(0, 0), picture_);
}

QString TimestampLabel::PictureKey::sharedName(const QColor& pen) const {
    const QLatin1Char separator(':');
    return QLatin1String("nuvra.timestamp:") + QString::number(pen.rgba()) + separator +
           QString::number(enabled ? 1 : 0) + separator + QString::number(alignment) + separator +
           QString::number(int(direction)) + separator + QString::number(size.width()) + separator +
           QString::number(size.height()) + separator + QString::number(contents.x()) + separator +
           QString::number(contents.y()) + separator + QString::number(contents.width()) + separator +
           QString::number(contents.height()) + separator + kit::devicePixelRatioKey(devicePixelRatio) + separator +
           font.key() + separator + text;
}

void TimestampLabel::hideEvent(QHideEvent* event) {
    // A hidden label (a recycled cell's) keeps no picture; it paints a new one when shown again.
    picture_ = QPixmap();
    QLabel::hideEvent(event);
}

QString TimestampLabel::relativeText(qint64 seconds, const QLocale& locale) {
    return relativeDateText(seconds, locale);
}

QString TimestampLabel::absoluteText(const QDateTime& date, const QLocale& locale) {
    return absoluteDateText(date, locale);
}

} // namespace nuvra::status
