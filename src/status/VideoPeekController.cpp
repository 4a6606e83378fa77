#include "status/VideoPeekController.h"

#include "status/MediaProportions.h"
#include "status/VideoFetch.h"
#include "status/VideoPlayer.h"
#include "status/VideoVariants.h"

#include <QPainter>
#include <cmath>

namespace nuvra::status {

VideoPeekController::VideoPeekController(const model::MediaEntity& entity, QWidget* parent)
    : QWidget(parent), entity_(entity) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (VideoModule* module = videoModule()) {
        // A GIF is silent and mixes with other sound; a video takes its sound.
        const bool muted = entity_.type() == model::MediaEntity::Type::animatedGif;
        player_ = module->makePlayer(muted, [this](const QImage& frame) {
            frame_ = frame;
            update();
        });
        // The player lives no longer than this widget.
        VideoPlayerEvents events;
        events.positionChanged = [this](qint64 positionMs) { currentTimeMs_ = positionMs; };
        player_->setEvents(std::move(events));
    }
    source_ = playableAddress(entity_).value_or(QUrl());
}

// The player goes first: it calls back into this widget. Then the fetch, and the file it fetched.
VideoPeekController::~VideoPeekController() {
    player_.reset();
    fetch_.reset();
}

void VideoPeekController::load(const QUrl& url) {
    frame_ = QImage();
    currentTimeMs_.reset();
    if (!player_)
        return;
    // The player is handed only the file the app fetched itself; one that fails leaves it black.
    fetch_ = fetchForPlaying(url, entity_.type() == model::MediaEntity::Type::animatedGif);
    connect(fetch_.get(), &kit::FileDownload::finished, this, [this](bool ok) {
        if (ok)
            player_->load(QUrl::fromLocalFile(fetch_->path()));
    });
    fetch_->start();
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
    } else if (started_ && player_) {
        player_->play();
    }
}

void VideoPeekController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (player_)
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
