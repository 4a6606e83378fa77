#pragma once

#include "app/ResponderTheme.h"
#include "kit/ImageView.h"
#include "kit/RichTextView.h"
#include "kit/TableViewCell.h"
#include "model/Status.h"
#include "status/AvatarView.h"
#include "status/CellContentView.h"
#include "status/ElidedLabel.h"
#include "status/IdentifiableCell.h"
#include "status/QuotedStatusView.h"
#include "status/RetweetedByView.h"
#include "status/StatusCellContextMenu.h"
#include "status/StatusLink.h"
#include "status/StatusMediaView.h"
#include "status/StatusRowGeometry.h"

#include <memory>
#include <optional>

namespace nuvra::status {

// What a row of the status-detail screen tells of its links and media.
class StatusThreadRowDelegate {
public:
    virtual ~StatusThreadRowDelegate() = default;
    virtual void didSelectLink(const StatusLink& link) = 0;
    virtual void didLongPressLink(const StatusLink& link, QWidget* sourceView, const QPoint& point) = 0;
    virtual void didSelectMedia(const model::MediaEntity& entity) = 0;
    virtual void didSelectImage(int index, const QList<model::MediaEntity>& entities) = 0;
};

// What the rows of the status-detail screen share (the focused status and the rows of the thread
// around it): the author's header, the text, the quoted status, the retweeted-by row, the media
// strip and the line above the avatar to the status it replies to, the context menu's parts and
// the colours of the row. A subclass makes the parts in the order they stack and tab, adding its
// own between them, and lays them out.
class StatusThreadRowCell : public kit::TableViewCell,
                            public app::ResponderTheme,
                            public StatusCellContextMenuSource,
                            public IdentifiableCell,
                            public StatusMediaViewDelegate {
    Q_OBJECT
public:
    const std::optional<QString>& id() const override { return id_; }

    AvatarView* avatar() const { return avatar_; }
    kit::ImageView* verifiedBadge() const { return verifiedBadge_; }
    ElidedLabel* name() const { return name_; }
    ElidedLabel* screenName() const { return screenName_; }
    kit::RichTextView* text() const { return text_; }
    RetweetedByView* retweetedBy() const { return retweetedBy_; }
    QuotedStatusView* quoted() const { return quoted_; }
    QWidget* inReplyToIndicator() const { return inReplyToIndicator_; }
    StatusMediaView* mediaView() const { return mediaView_; }
    const kit::TextAttributes& textAttributes() const { return textAttributes_; }

    int preferredHeight(int width) const override;

    // StatusCellContextMenuSource
    QWidget* cellView() const override { return const_cast<StatusThreadRowCell*>(this); }
    CellContentView* contentView() const override { return contentView_; }
    QWidget* avatarView() const override { return avatar_; }
    QuotedStatusView* quotedView() const override { return quoted_; }
    kit::RichTextView* textView() const override { return text_; }
    StatusMediaView* mediaStripView() const override { return mediaView_; }

    // StatusMediaViewDelegate
    void didSelectMedia(EntityImageView* view, const model::MediaEntity& entity) override;
    void didSelectImage(EntityImageView* view, int index, const QList<model::MediaEntity>& entities) override;

protected:
    StatusThreadRowCell(const QString& reuseIdentifier, QWidget* parent);

    // The content view and the author's header: avatar, badge, name and screen name.
    void makeHeaderParts();
    // The text, the retweeted-by row, the quoted status and the line above the avatar.
    void makeBodyParts();
    void makeMediaPart();
    // The taps on the text's links and on the media (the quoted status's among them) go to the
    // row's delegate.
    void routeLinksAndMedia();
    virtual StatusThreadRowDelegate* threadRowDelegate() const = 0;

    // Shows what every row shows of a status and returns the status shown (the retweeted one for a
    // retweet).
    model::Status showStatus(const model::Status& rowStatus);
    // The row's colours, those of the shared parts among them.
    void applyRowTheme(const app::Theme& theme, const QColor& tint, const QColor& mutedTint);
    // Where the parts go at a width; a subclass adds its own parts' frames in a subclass of these.
    struct Frames {
        virtual ~Frames() = default;
        StatusRowHeaderFrames header;
        QRect text, quoted, retweetedBy, media;
        int height = 0;
    };
    virtual std::unique_ptr<Frames> framesFor(int width) const = 0;
    // Places the subclass's own parts; the shared ones are placed already.
    virtual void placeOwnParts(const Frames& frames) = 0;
    // Lays the row out again after what it shows, or how large, changed.
    void relayout();
    // Forgets the frames, for a change that shows at the next layout.
    void invalidateFrames() { framesWidth_ = -1; }

    void resizeEvent(QResizeEvent* event) override;
    void shownBackgroundChanged(const QColor& shown) override;

    kit::TextAttributes textAttributes_;
    std::optional<QString> id_;
    CellContentView* contentView_ = nullptr;
    AvatarView* avatar_ = nullptr;
    kit::ImageView* verifiedBadge_ = nullptr;
    ElidedLabel* name_ = nullptr;
    ElidedLabel* screenName_ = nullptr;
    kit::RichTextView* text_ = nullptr;
    RetweetedByView* retweetedBy_ = nullptr;
    QuotedStatusView* quoted_ = nullptr;
    QWidget* inReplyToIndicator_ = nullptr;
    StatusMediaView* mediaView_ = nullptr;

private:
    // The frames of the last width laid out at: measuring a row again at the same width (its
    // preferred height, then its resize) does not lay its texts out twice.
    const Frames& framesAt(int width) const;
    void applyFrames();

    mutable std::shared_ptr<const Frames> frames_;
    mutable int framesWidth_ = -1;
};

} // namespace nuvra::status
