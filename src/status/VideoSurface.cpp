#include "status/VideoSurface.h"

#include "status/VideoFetch.h"
#include "status/VideoPlayer.h"

#include <QPainter>

namespace nuvra::status {

VideoSurface::VideoSurface(bool animatedGif, QWidget* parent) : QWidget(parent), animatedGif_(animatedGif) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (VideoModule* module = videoModule())
        player_ = module->makePlayer(animatedGif_, [this](const QImage& frame) {
            frame_ = frame;
            update();
        });
}

VideoSurface::~VideoSurface() {
    endPlayback();
}

void VideoSurface::endPlayback() {
    player_.reset();
    fetch_.reset();
}

void VideoSurface::fetchAndPlay(const QUrl& url, std::function<void(const QString& failure)> failed) {
    fetch_ = fetchForPlaying(url, animatedGif_);
    connect(fetch_.get(), &kit::FileDownload::finished, this,
            [this, failed = std::move(failed)](bool ok, const QString& failure) {
                if (!ok) {
                    if (failed)
                        failed(failure);
                    return;
                }
                player_->load(QUrl::fromLocalFile(fetch_->path()));
            });
    fetch_->start();
}

void VideoSurface::paintEvent(QPaintEvent*) {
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
