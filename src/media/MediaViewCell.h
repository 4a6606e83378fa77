#pragma once

#include "app/Themed.h"
#include "kit/CollectionViewCell.h"
#include "model/MediaEntity.h"
#include "model/Status.h"

#include <QUrl>

#include <QLabel>

namespace nuvra::kit {
class ImageView;
}
namespace nuvra::status {
class AvatarView;
}

namespace nuvra::media {

// The address a media tile loads: a photo in its large size ("…/XYZ?format=jpg&name=large" for
// "…/XYZ.jpg"), a video-service thumbnail and a photo-service post as they are. Invalid when none can
// be formed (no dot, or not an address).
QUrl tileImageUrl(const model::MediaEntity& entity);

// One tile of the media column: the picture filling the tile, the author's avatar at the bottom
// left, a heart at the bottom right when the account likes the status, and a play badge over a
// video. Main thread only.
class MediaViewCell : public kit::CollectionViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    MediaViewCell();

    void configure(const model::MediaEntity& entity, const model::Status& status);
    void prepareForReuse() override;

    kit::ImageView* image() const { return image_; }
    QWidget* videoOverlay() const { return videoOverlay_; }
    QWidget* likeView() const { return likeView_; }
    status::AvatarView* avatarView() const { return avatar_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    kit::ImageView* image_;
    QWidget* videoOverlay_;
    QLabel* likeView_;
    status::AvatarView* avatar_;
    QColor tint_;
};

} // namespace nuvra::media
