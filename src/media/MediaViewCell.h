#pragma once

#include "app/ResponderTheme.h"
#include "kit/AttributedText.h"
#include "kit/CollectionViewCell.h"
#include "model/MediaEntity.h"
#include "model/Status.h"

#include <QUrl>

#include <QLabel>

class QGraphicsOpacityEffect;

namespace nuvra::kit {
class ImageView;
class RichTextView;
} // namespace nuvra::kit
namespace nuvra::status {
class AvatarView;
class ElidedLabel;
class SwipableTableViewCellRecognizer;
} // namespace nuvra::status

namespace nuvra::media {

// The address a media tile loads: a photo in its large size ("…/XYZ?format=jpg&name=large" for
// "…/XYZ.jpg"), a video-service thumbnail and a photo-service post as they are. Invalid when none can
// be formed (no dot, or not an address).
QUrl tileImageUrl(const model::MediaEntity& entity);

// One tile of the media column: the picture filling the tile, the author's avatar at the bottom
// left, a heart at the bottom right when the account likes the status, and a play badge over a
// video. Under the picture lie the author's name and screen name and the status text: a sideways
// drag that starts at least 40 points from the left edge slides the picture right and fades them
// in; letting go slides it back. Main thread only.
class MediaViewCell : public kit::CollectionViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    // A drag that begins closer to the left edge than this is left to whatever lies behind.
    static constexpr int kPanEdgeMargin = 40;

    MediaViewCell();
    ~MediaViewCell() override;

    void configure(const model::MediaEntity& entity, const model::Status& status);
    void prepareForReuse() override;

    kit::ImageView* image() const { return image_; }
    QWidget* videoOverlay() const { return videoOverlay_; }
    QWidget* likeView() const { return likeView_; }
    status::AvatarView* avatarView() const { return avatar_; }
    status::ElidedLabel* name() const { return name_; }
    status::ElidedLabel* screenName() const { return screenName_; }
    kit::RichTextView* text() const { return text_; }
    // How far the texts under the picture show: 0 hidden, 1 fully.
    qreal revealOpacity() const;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

signals:
    // A link of the status text was tapped: its value as the text holds it.
    void linkTapped(const QString& value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void handlePan(const status::SwipableTableViewCellRecognizer& recognizer);
    void setRevealOpacity(qreal opacity);
    void layoutTexts();

    QWidget* under_;
    status::ElidedLabel* name_;
    status::ElidedLabel* screenName_;
    kit::RichTextView* text_;
    QGraphicsOpacityEffect* underOpacity_;
    kit::ImageView* image_;
    QWidget* videoOverlay_;
    QLabel* likeView_;
    status::AvatarView* avatar_;
    status::SwipableTableViewCellRecognizer* panRecognizer_;
    kit::TextAttributes textAttributes_;
    qreal panStartPoint_ = 0;
    QColor tint_;
};

} // namespace nuvra::media
