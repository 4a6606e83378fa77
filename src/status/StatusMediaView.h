#pragma once

#include "app/ResponderTheme.h"
#include "model/MediaEntity.h"
#include "model/StatusUpdateDraft.h"
#include "kit/ImageView.h"
#include "status/MediaProportions.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace nuvra::status {

class EntityImageView;

// Receives taps on the tiles of a media strip.
class StatusMediaViewDelegate {
public:
    virtual ~StatusMediaViewDelegate() = default;
    virtual void didSelectMedia(EntityImageView* view, const model::MediaEntity& entity) = 0;
    virtual void didSelectImage(EntityImageView* view, int index, const QList<model::MediaEntity>& entities) = 0;
};

// One tile of the strip: an image with the medium it shows (none for draft attachments).
class EntityImageView : public kit::ImageView {
    Q_OBJECT
public:
    explicit EntityImageView(QWidget* parent = nullptr);
    model::MediaEntity currentEntity;
    std::function<void(EntityImageView*, const model::MediaEntity&)> onTap;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The box of one to four media thumbnails under a status text, with a play badge over a single
// video-like tile. Owners size it, set the delegate and the single-tile mode, and hide it when a
// status has no media. A configure replaces every tile's picture, so a strip reused for another
// status never shows the previous status's thumbnails.
class StatusMediaView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    enum class DisplayMode { fit, fill, center };

    // What a single tile's badge says: a video plays, a GIF loops on its own.
    enum class Badge { none, play, gif };

    class VideoOverlay : public QWidget, public app::ResponderTheme {
    public:
        explicit VideoOverlay(QWidget* parent = nullptr);
        kit::ImageView* image;
        // The play disc, or for a GIF the word "GIF" on a dark label.
        void setBadge(Badge badge);
        Badge badge() const { return badge_; }
        QSize sizeHint() const override;
        void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void resizeEvent(QResizeEvent* event) override;

    private:
        Badge badge_ = Badge::play;
    };

    explicit StatusMediaView(QWidget* parent = nullptr);

    void setDelegate(StatusMediaViewDelegate* delegate) { delegate_ = delegate; }
    StatusMediaViewDelegate* delegate() const { return delegate_; }
    DisplayMode singleImageDisplayMode = DisplayMode::fit;

    // author is the screen name of whose media they are: a screen reader hears each tile as
    // "Photo 1 of 3 by @author".
    void configure(const model::ModelList<model::MediaEntity>& media, const QString& author = QString());
    // What a screen reader hears for a medium: its kind, its place when it is one of several
    // (index from 0) and, when known, whose it is.
    static QString spokenName(const model::MediaEntity& entity, int index, int count, const QString& author);
    void configure(const model::ModelList<model::DraftAttachment>& attachments);
    void clearImages();
    // The placed tile under a point of the strip, with its index.
    std::optional<std::pair<EntityImageView*, int>> tile(const QPoint& point) const;

    const std::array<EntityImageView*, 4>& views() const { return views_; }
    VideoOverlay* videoOverlay() const { return videoOverlay_; }
    double aspectRatio() const { return aspectRatio_; }
    int placedTileCount() const { return placed_; }
    // Where a placed tile and the badge go in the strip's bounds (empty when not placed).
    QRectF tileFrame(int index) const;
    QRectF badgeFrame() const;

    // For owners that size the strip by its width (a 16:9 box): the height for a width is width /
    // ratio. 0 (the default) leaves the height to the owner.
    void setHeightForWidthRatio(double ratio);
    bool hasHeightForWidth() const override { return heightRatio_ > 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void tileTapped(EntityImageView* view, const model::MediaEntity& entity);
    void removeTiles();
    // Shows the first `count` configured tiles: one alone at its aspect ratio (mediaAspectRatio),
    // or several in the grid.
    void showTiles(int count, Badge singleBadge, double singleAspectRatio);
    void placeSingle(Badge badge);
    void layoutTiles();

    StatusMediaViewDelegate* delegate_ = nullptr;
    std::array<EntityImageView*, 4> views_{};
    VideoOverlay* videoOverlay_;
    double aspectRatio_ = kDefaultMediaAspectRatio;
    int placed_ = 0;
    double heightRatio_ = 0;
};

} // namespace nuvra::status
