#include "media/MediaViewCell.h"

#include "kit/Icons.h"
#include "kit/ImageView.h"
#include "media/PhotoServiceLoader.h"
#include "status/AvatarView.h"
#include "status/StatusMediaView.h"

#include <QLabel>

namespace nuvra::media {

QUrl tileImageUrl(const model::MediaEntity& entity) {
    const QString address = entity.mediaUrl();
    const auto type = entity.type();
    if (type == model::MediaEntity::Type::youtube || type == model::MediaEntity::Type::instagram) {
        const QUrl url(address, QUrl::StrictMode);
        return url.isValid() && !url.isRelative() ? url : QUrl();
    }
    const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QUrl url(address.left(dot) + QStringLiteral("?format=") + address.mid(dot + 1) +
                       QStringLiteral("&name=large"),
                   QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

MediaViewCell::MediaViewCell()
    : kit::CollectionViewCell(QStringLiteral("cell")),
      image_(new kit::ImageView(this)),
      videoOverlay_(new status::StatusMediaView::VideoOverlay(this)),
      likeView_(new QLabel(this)),
      avatar_(new status::AvatarView(this)) {
    image_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    videoOverlay_->hide();
    likeView_->hide();
    likeView_->setFixedSize(24, 24);
    likeView_->setAccessibleName(tr("Liked"));
    avatar_->setFixedSize(36, 36);
    registerForThemeChanges();
}

void MediaViewCell::configure(const model::MediaEntity& entity, const model::Status& status) {
    const QUrl url = tileImageUrl(entity);
    if (url.isValid()) {
        kit::ImageRequest request;
        request.maxPixelSize = QSize(1024, 1024);
        if (isPhotoServiceUrl(url))
            request.loader = kit::ImageLoader::shared().loaderNamed(photoServiceLoaderName);
        if (!isPhotoServiceUrl(url) || request.loader)
            image_->setImageUrl(url, request);
        else
            image_->clear();
    } else {
        image_->clear();
    }
    videoOverlay_->setVisible(entity.isVideo());
    const model::User author = status.retweetedStatus() ? status.retweetedStatus().user() : status.user();
    if (author)
        avatar_->setImage(author);
    likeView_->setVisible(status.likedByMe());
    setAccessibleName((author ? author.name() : QString()) + QLatin1Char(' ') + status.shownStatus().displayText());
}

void MediaViewCell::prepareForReuse() {
    videoOverlay_->hide();
    likeView_->hide();
}

void MediaViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    tint_ = tint;
    image_->setBackgroundColor(theme.mediaPreviewBackground());
    likeView_->setPixmap(kit::Icons::pixmap(QStringLiteral("heart.fill"), QSize(24, 24), tint, devicePixelRatioF()));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.mainBackground());
    setPalette(palette);
}

void MediaViewCell::resizeEvent(QResizeEvent* event) {
    kit::CollectionViewCell::resizeEvent(event);
    image_->setGeometry(rect());
    const QSize badge = videoOverlay_->sizeHint();
    videoOverlay_->setGeometry(QRect(QPoint((width() - badge.width()) / 2, (height() - badge.height()) / 2), badge));
    avatar_->move(12, height() - 12 - avatar_->height());
    likeView_->move(width() - 12 - likeView_->width(), height() - 12 - likeView_->height());
}

} // namespace nuvra::media
