/*
 * Lays out and paints the bar at the bottom of the video player, but holds no playback logic. The
 * owner reaches the button, slider and labels through the accessors, connects their signals and
 * writes the times and the slider range. Geometry is set by hand on each resize, with the slider
 * taking what the two time labels leave.
 */
#include "media/VideoControlsView.h"

#include "kit/FocusRing.h"
#include "kit/Icons.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace nuvra::media {

VideoControlsView::VideoControlsView(QWidget* parent)
    : QWidget(parent),
      play_(new QPushButton(this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      currentTime_(new QLabel(QStringLiteral("00:00"), this)),
      totalTime_(new QLabel(QStringLiteral("00:00"), this)) {
    setObjectName(QStringLiteral("videoControls"));
    play_->setFlat(true);
    play_->setIconSize(QSize(22, 22));
    play_->setIcon(kit::Icons::icon(QStringLiteral("play.fill"), Qt::white));
    play_->setAccessibleName(tr("Play"));
    play_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    slider_->setAccessibleName(tr("Position"));
    kit::FocusRing::attach(slider_);
    // An empty range pins the handle at the start until the owner sets the length.
    slider_->setRange(0, 0);
    // The handle's margin of -7 lets it stick out of the 4-pixel groove on both sides: 4 + 7 + 7 =
    // 18, its height.
    slider_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255, 255, 255, 90); border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: white; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: white; width: 18px; height: 18px; margin: -7px 0; border-radius: "
        "9px; }"));
    currentTime_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    totalTime_->setAlignment(Qt::AlignCenter);
    for (QLabel* label : {currentTime_, totalTime_}) {
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        label->setMinimumWidth(52);
    }
    currentTime_->setAccessibleName(tr("Elapsed"));
    totalTime_->setAccessibleName(tr("Length"));
}

void VideoControlsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(77, 77, 77, 128));
    painter.drawRoundedRect(rect(), 10, 10);
}

void VideoControlsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = height();
    play_->setGeometry(8, 0, 48, h);
    // Room for "h:mm:ss" once a video lasts an hour.
    const int timeWidth = std::max(52, totalTime_->fontMetrics().horizontalAdvance(QStringLiteral("0:00:00")) + 6);
    currentTime_->setGeometry(56, 0, timeWidth, h);
    totalTime_->setGeometry(width() - 12 - timeWidth, 0, timeWidth, h);
    // QRect::right() is the last pixel inside, hence the + 1 before the gap of 4. In a bar 400
    // wide with labels of 52, the slider runs from 112 to 332. On a very narrow bar its width
    // stops at 0.
    const int sliderLeft = currentTime_->geometry().right() + 1 + 4;
    const int sliderRight = totalTime_->geometry().left() - 4;
    slider_->setGeometry(sliderLeft, (h - 24) / 2, std::max(0, sliderRight - sliderLeft), 24);
}

} // namespace nuvra::media
