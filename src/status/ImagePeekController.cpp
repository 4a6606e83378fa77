#include "status/ImagePeekController.h"

#include "status/MediaImageRequest.h"
#include "status/MediaProportions.h"

#include <cmath>

namespace nuvra::status {

ImagePeekController::ImagePeekController(int index, QList<model::MediaEntity> entities, QWidget* parent)
    : QWidget(parent),
      index_(index),
      entities_(std::move(entities)),
      videoOverlay_(new StatusMediaView::VideoOverlay(this)),
      imageView_(new kit::ImageView(this)) {
    imageView_->setContentMode(kit::ImageView::ContentMode::AspectFit);
    imageView_->lower();
    videoOverlay_->hide();
    load();
}

ImagePeekController::ImagePeekController(const model::MediaEntity& entity, QWidget* parent)
    : ImagePeekController(0, QList<model::MediaEntity>{entity}, parent) {}

void ImagePeekController::load() {
    if (index_ < 0 || index_ >= entities_.size())
        return;
    const model::MediaEntity& entity = entities_[index_];
    const QUrl url(entity.mediaUrl(), QUrl::StrictMode);
    if (url.isValid() && !entity.mediaUrl().isEmpty()) {
        if (const std::optional<kit::ImageRequest> request = imageRequestFor(entity))
            imageView_->setImageUrl(url, *request);
    }
    videoOverlay_->setVisible(entity.type() == model::MediaEntity::Type::video);
}

QSize ImagePeekController::preferredContentSize(int width) const {
    const double ratio =
        index_ >= 0 && index_ < entities_.size() ? mediaAspectRatio(entities_[index_]) : kDefaultMediaAspectRatio;
    return QSize(width, int(std::lround(width / ratio)));
}

void ImagePeekController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    imageView_->setGeometry(rect());
    const QSize badge = videoOverlay_->sizeHint();
    videoOverlay_->setGeometry(QRect(QPoint((width() - badge.width()) / 2, (height() - badge.height()) / 2), badge));
}

} // namespace nuvra::status
