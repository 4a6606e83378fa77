/*
 * Shows one media entity as a cropped, rounded preview, with a play badge over what is not a still
 * picture. configure() sets up a cell for an entity and covers each outcome, so a reused cell
 * keeps nothing of its last one.
 */
#include "users/MediaPreviewCell.h"

#include "status/MediaImageRequest.h"

#include <QUrl>

namespace nuvra::users {

namespace {
constexpr int kBadgeSide = 30;
}

MediaPreviewCell::MediaPreviewCell()
    : kit::CollectionViewCell(QString(kIdentifier)),
      image_(new kit::ImageView(this)),
      videoOverlay_(new status::StatusMediaView::VideoOverlay(this)) {
    image_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    image_->setCornerRadius(4);
    videoOverlay_->hide();
    registerForThemeChanges();
}

// An entity without a type gets the badge too, since an empty optional differs from both values.
bool MediaPreviewCell::showsPlayBadge(const model::MediaEntity& entity) {
    const std::optional<model::MediaEntity::Type> type = entity.type();
    return type != model::MediaEntity::Type::photo && type != model::MediaEntity::Type::instagram;
}

void MediaPreviewCell::configure(const model::MediaEntity& entity, const QString& spoken) {
    const QString name = spoken.isEmpty() ? status::StatusMediaView::spokenName(entity, 0, 1, QString()) : spoken;
    setAccessibleName(name);
    image_->setAccessibleName(name);
    const QUrl url(entity.mediaUrl(), QUrl::StrictMode);
    // A relative address can be valid yet lack a scheme, so both are checked.
    if (!url.isValid() || url.scheme().isEmpty()) {
        image_->clear();
        videoOverlay_->hide();
        return;
    }
    const std::optional<kit::ImageRequest> request = status::imageRequestFor(entity);
    if (request)
        image_->setImageUrl(url, *request);
    else
        image_->clear();
    videoOverlay_->setVisible(showsPlayBadge(entity));
}

// Keeps the badge centred: in a cell 100 wide it starts at (100 - 30) / 2 = 35.
void MediaPreviewCell::resizeEvent(QResizeEvent*) {
    image_->setGeometry(rect());
    videoOverlay_->setGeometry((width() - kBadgeSide) / 2, (height() - kBadgeSide) / 2, kBadgeSide, kBadgeSide);
}

void MediaPreviewCell::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    image_->setBackgroundColor(theme.mediaPreviewBackground());
}

} // namespace nuvra::users
