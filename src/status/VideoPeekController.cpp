#include "status/VideoPeekController.h"

#include "status/MediaProportions.h"
#include "status/VideoPlayer.h"
#include "status/VideoVariants.h"

#include <cmath>

namespace nuvra::status {

// A GIF is silent and mixes with other sound; a video takes its sound.
VideoPeekController::VideoPeekController(const model::MediaEntity& entity, QWidget* parent)
    : VideoSurface(entity.type() == model::MediaEntity::Type::animatedGif, parent), entity_(entity) {
    if (VideoPlayer* player = this->player()) {
        // The player lives no longer than this widget.
        VideoPlayerEvents events;
        events.positionChanged = [this](qint64 positionMs) { currentTimeMs_ = positionMs; };
        player->setEvents(std::move(events));
    }
    source_ = playableAddress(entity_).value_or(QUrl());
}

void VideoPeekController::load(const QUrl& url) {
    clearFrame();
    currentTimeMs_.reset();
    if (!player())
        return;
    // The player is handed only the file the app fetched itself; one that fails leaves it black.
    fetchAndPlay(url);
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
    } else if (started_ && player()) {
        player()->play();
    }
}

void VideoPeekController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (player())
        player()->pause();
}

} // namespace nuvra::status
