#include "status/VideoPeekController.h"

#include "status/MediaProportions.h"
#include "status/VideoVariants.h"

#include <QPainter>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>
#include <cmath>

namespace nuvra::status {

VideoPeekController::VideoPeekController(const model::MediaEntity& entity, QWidget* parent)
    : QWidget(parent),
      entity_(entity),
      player_(new QMediaPlayer(this)),
      audio_(new QAudioOutput(this)),
      sink_(new QVideoSink(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    player_->setVideoSink(sink_);
    // A GIF is silent and mixes with other sound; a video takes its sound.
    if (entity_.type() == model::MediaEntity::Type::animatedGif)
        audio_->setMuted(true);
    player_->setAudioOutput(audio_);
    player_->setLoops(QMediaPlayer::Infinite);
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        frame_ = frame.toImage();
        update();
    });
    if (const auto variant = highestBitrateVariant(entity_.variants()); variant && variant->url()) {
        const QUrl url(*variant->url(), QUrl::StrictMode);
        if (url.isValid() && !url.isRelative())
            source_ = url;
    }
}

VideoPeekController::~VideoPeekController() {
    player_->stop();
    player_->setSource(QUrl());
}

void VideoPeekController::load(const QUrl& url) {
    player_->stop();
    player_->setSource(QUrl());
    frame_ = QImage();
    player_->setSource(url);
    player_->play();
}

QSize VideoPeekController::preferredContentSize(int width) const {
    const double ratio = mediaAspectRatio(entity_);
    return QSize(width, int(std::lround(width / ratio)));
}

void VideoPeekController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!started_ && source_.isValid()) {
        started_ = true;
        load(source_);
    } else if (started_) {
        player_->play();
    }
}

void VideoPeekController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    player_->pause();
}

void VideoPeekController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull())
        return;
    const QSize size = frame_.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}

} // namespace nuvra::status
