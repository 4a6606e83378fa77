#pragma once

#include "app/ResponderTheme.h"
#include "kit/CollectionViewCell.h"
#include "kit/ImageView.h"
#include "model/MediaEntity.h"
#include "status/StatusMediaView.h"

namespace nuvra::users {

// One media tile of a profile's strip and of the media grid: the picture, filled and clipped with
// round corners, and the play badge on moving media. Main thread.
class MediaPreviewCell : public kit::CollectionViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kIdentifier{"cell"};
    MediaPreviewCell();

    // A medium whose address does not parse shows no picture (a reused tile drops the last one).
    // spoken is what a screen reader hears for the tile (empty: the medium's kind).
    void configure(const model::MediaEntity& entity, const QString& spoken = QString());
    // The badge shows on every medium but photos and links to the outside photo service.
    static bool showsPlayBadge(const model::MediaEntity& entity);

    kit::ImageView* image() const { return image_; }
    status::StatusMediaView::VideoOverlay* videoOverlay() const { return videoOverlay_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    kit::ImageView* image_;
    status::StatusMediaView::VideoOverlay* videoOverlay_;
};

} // namespace nuvra::users
