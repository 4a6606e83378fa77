#pragma once

#include "app/ResponderTheme.h"
#include "model/Status.h"
#include "kit/ImageView.h"
#include "kit/RichTextView.h"
#include "kit/TableViewCell.h"
#include "status/AvatarView.h"
#include "status/CellContentView.h"
#include "status/ElidedLabel.h"
#include "status/QuotedStatusView.h"
#include "status/RetweetedByView.h"
#include "status/StatusCellContextMenu.h"
#include "status/StatusLink.h"
#include "status/StatusMediaView.h"
#include "status/TimestampLabel.h"
#include "status/IdentifiableCell.h"
#include "status/WeakDelegate.h"

#include <optional>

namespace nuvra::status {

class StatusReplyTableViewCell;

// One row of the status-detail screen's list around the focused status: whether the line above
// the avatar (the row continues a thread from the row above) and the one below it (the next row
// continues this one) show.
struct StatusReply {
    model::Status status;
    bool isReply = false;
    bool hasReply = false;
};

class StatusReplyTableViewCellDelegate {
public:
    virtual ~StatusReplyTableViewCellDelegate() = default;
    virtual void didTapAvatar(StatusReplyTableViewCell* cell) = 0;
    virtual void didTapQuotedStatus(StatusReplyTableViewCell* cell) = 0;
    virtual void didSelectLink(const StatusLink& link) = 0;
    virtual void didLongPressLink(const StatusLink& link, QWidget* sourceView, const QPoint& point) = 0;
    virtual void didSelectMedia(const model::MediaEntity& entity) = 0;
    virtual void didSelectImage(int index, const QList<model::MediaEntity>& entities) = 0;
};

// The compact row of a status in the reply chain above the focused status and in the replies
// below it: avatar, name, badge, timestamp, text, quoted status, retweeted-by row and a 16:9 media
// strip, without action buttons. Two thin lines above and below the avatar draw the thread; the
// screen sets them on every dequeue, configure leaves them alone.
class StatusReplyTableViewCell : public kit::TableViewCell,
                                 public app::ResponderTheme,
                                 public StatusCellContextMenuSource,
                                 public IdentifiableCell,
                                 public StatusMediaViewDelegate {
    Q_OBJECT
public:
    static constexpr QLatin1StringView identifier{"StatusReplyTableViewCell"};

    explicit StatusReplyTableViewCell(const QString& reuseIdentifier = QString(identifier), QWidget* parent = nullptr);

    const std::optional<QString>& id() const override { return id_; }
    StatusReplyTableViewCellDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(StatusReplyTableViewCellDelegate* delegate) { delegate_.set(delegate); }

    AvatarView* avatar() const { return avatar_; }
    kit::ImageView* verifiedBadge() const { return verifiedBadge_; }
    ElidedLabel* name() const { return name_; }
    ElidedLabel* screenName() const { return screenName_; }
    TimestampLabel* timestamp() const { return timestamp_; }
    kit::RichTextView* text() const { return text_; }
    RetweetedByView* retweetedBy() const { return retweetedBy_; }
    QuotedStatusView* quoted() const { return quoted_; }
    QWidget* inReplyToIndicator() const { return inReplyToIndicator_; }
    QWidget* replyIndicator() const { return replyIndicator_; }
    StatusMediaView* mediaView() const { return mediaView_; }
    const kit::TextAttributes& textAttributes() const { return textAttributes_; }

    virtual void configure(const model::Status& status);
    // The screen's part: the thread lines from the row's place in the list.
    void showThreadLines(bool above, bool below);

    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

    // StatusCellContextMenuSource
    QWidget* cellView() const override { return const_cast<StatusReplyTableViewCell*>(this); }
    CellContentView* contentView() const override { return contentView_; }
    QWidget* avatarView() const override { return avatar_; }
    QuotedStatusView* quotedView() const override { return quoted_; }
    kit::RichTextView* textView() const override { return text_; }
    StatusMediaView* mediaStripView() const override { return mediaView_; }

    // StatusMediaViewDelegate
    void didSelectMedia(EntityImageView* view, const model::MediaEntity& entity) override;
    void didSelectImage(EntityImageView* view, int index, const QList<model::MediaEntity>& entities) override;

protected:
    virtual void setupLayout();
    void resizeEvent(QResizeEvent* event) override;
    void shownBackgroundChanged(const QColor& shown) override;

private:
    struct Frames;
    Frames framesFor(int width) const;
    void applyFrames();

    kit::TextAttributes textAttributes_;
    WeakDelegate<StatusReplyTableViewCellDelegate> delegate_;
    std::optional<QString> id_;
    CellContentView* contentView_;
    AvatarView* avatar_;
    kit::ImageView* verifiedBadge_;
    ElidedLabel* name_;
    ElidedLabel* screenName_;
    TimestampLabel* timestamp_;
    kit::RichTextView* text_;
    RetweetedByView* retweetedBy_;
    QuotedStatusView* quoted_;
    QWidget* inReplyToIndicator_;
    QWidget* replyIndicator_;
    StatusMediaView* mediaView_;
};

} // namespace nuvra::status
