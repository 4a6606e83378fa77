#pragma once

#include "model/Status.h"
#include "kit/AttributedText.h"
#include "kit/ImageView.h"
#include "kit/RichTextView.h"
#include "status/AvatarView.h"
#include "status/ElidedLabel.h"
#include "status/InReplyToView.h"
#include "status/QuotedStatusView.h"
#include "status/RetweetedByView.h"
#include "status/StatusCellContextMenu.h"
#include "status/StatusCellLayout.h"
#include "status/StatusMediaView.h"
#include "status/StatusTableViewCellDelegate.h"
#include "status/SwipableTableViewCell.h"
#include "status/TimestampLabel.h"
#include "status/ToggleButton.h"
#include "status/IdentifiableCell.h"
#include "status/WeakDelegate.h"

#include <chrono>
#include <cstddef>
#include <optional>

namespace nuvra::status {

// The row of one status in every status list: avatar, name, badge, "@" screen name, the liked and
// retweeted marks, the timestamp, the in-reply-to line, the text with its links, the quoted
// status, the media strip, the retweeted-by line and an action bar of reply, quote, retweet and
// like. The arrangement is one of three layouts, chosen once at creation from "statusCellLayout".
// Every tap goes to the delegate; like and retweet flip their toggles at once and the delegate
// confirms later with setLiked / setRetweeted. A held press (or the context-menu click) outside
// the links asks the table for a context menu; contextMenuItem() names what lies under a point.
class StatusTableViewCell : public SwipableTableViewCell,
                            public StatusCellContextMenuSource,
                            public IdentifiableCell,
                            public StatusMediaViewDelegate {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kIdentifier{"StatusTableViewCell"};
    static constexpr QLatin1StringView kLayoutChangeNotification{"StatusTableViewCell_LayoutChange"};

    explicit StatusTableViewCell(const QString& reuseIdentifier = QString(kIdentifier), QWidget* parent = nullptr);
    ~StatusTableViewCell() override;

    StatusTableViewCellDelegate* statusDelegate() const { return statusDelegate_.get(); }
    void setStatusDelegate(StatusTableViewCellDelegate* delegate) { statusDelegate_.set(delegate); }
    // The id of the status shown; for a retweet the retweet's own id.
    const std::optional<QString>& id() const override { return id_; }

    // A cell kept only to measure rows (a list's prototype, never shown) does not place its parts
    // when its text, size or layout changes; it places them if it is ever shown or resized.
    void setMeasuresOnly(bool measuresOnly) { measuresOnly_ = measuresOnly; }

    StatusCellLayout layout() const { return layout_; }
    // Whether the row shows its reply, quote, retweet and like buttons ("showTweetActions", read when
    // the layout is applied).
    bool showsActionBar() const { return showsActionBar_; }
    AvatarView* avatar() const { return avatar_; }
    ElidedLabel* name() const { return name_; }
    ElidedLabel* screenName() const { return screenName_; }
    TimestampLabel* timestamp() const { return timestamp_; }
    kit::RichTextView* text() const { return text_; }
    InReplyToView* inReplyTo() const { return inReplyTo_; }
    RetweetedByView* retweetedBy() const { return retweetedBy_; }
    kit::ImageView* verifiedBadge() const { return verifiedBadge_; }
    kit::ImageView* retweetedByMe() const { return retweetedByMe_; }
    kit::ImageView* likedByMe() const { return likedByMe_; }
    // The quoted status's box and the media strip, made when first asked for: most rows show
    // neither, and a row made for one of those has no need of them.
    QuotedStatusView* quoted();
    StatusMediaView* mediaView();
    // The action bar and its buttons, made when first asked for unless the row shows them.
    QWidget* actionBar();
    ToggleButton* replyButton();
    ToggleButton* quoteButton();
    ToggleButton* retweetButton();
    ToggleButton* likeButton();
    // The media height per width while the layout ties the strip to its width (regular and wide);
    // none in the compact layout.
    std::optional<double> mediaViewHeight() const { return mediaViewHeight_; }
    const kit::TextAttributes& textAttributes() const { return textAttributes_; }
    // The separator starts this far from the left edge (under the text column in the regular
    // layout).
    int separatorInset() const { return separatorInset_; }
    // The frames of the views at a width, as the layout places them.
    const StatusCellFrames& framesForWidth(int width) const;

    virtual void configure(const model::Status& status);
    // Called by the delegate when a like or retweet request has been answered.
    virtual void setLiked(bool liked, bool animated);
    virtual void setRetweeted(bool retweeted, bool animated);
    void applyLikedState(bool liked);
    void applyRetweetedState(bool retweeted);
    // The same in an animation of `duration`: a mark that changes fades in or out (at once under
    // reduced motion), and the button takes its look at once.
    void animateLikedState(bool liked, std::chrono::milliseconds duration);
    void animateRetweetedState(bool retweeted, std::chrono::milliseconds duration);
    // Whether the row, filled last with another state of `status`, shows all of it but its liked
    // and retweeted marks as they are now (the same status, author, texts, quoted status, media).
    bool showsAllButTheMarksOf(const model::Status& status) const;

    int preferredHeight(int width) const override;
    void prepareForReuse() override;
    // Lays the row out first, as a part of its own, when it waited to (it lay beyond the viewport).
    bool prepareNextPartForDisplay() override;
    void setVisible(bool visible) override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

    // StatusCellContextMenuSource
    QWidget* cellView() const override { return const_cast<StatusTableViewCell*>(this); }
    CellContentView* contentView() const override { return SwipableTableViewCell::contentView(); }
    QWidget* avatarView() const override { return avatar_; }
    QuotedStatusView* quotedView() const override { return quoted_; }
    kit::RichTextView* textView() const override { return text_; }
    StatusMediaView* mediaStripView() const override { return mediaView_; }

    // StatusMediaViewDelegate
    void didSelectMedia(EntityImageView* view, const model::MediaEntity& entity) override;
    void didSelectImage(EntityImageView* view, int index, const QList<model::MediaEntity>& entities) override;

protected:
    // Builds the arrangement of the layout chosen by the settings; runs once, at creation.
    virtual void applyLayout();
    virtual void didPressRetweet();
    virtual void didPressLike();
    virtual void didLongPressLink(const StatusLink& link, const QPoint& point);
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void shownBackgroundChanged(const QColor& shown) override;

private:
    void didTapUserAvatar();
    void didTapInReplyTo();
    void didTapQuotedTweet();
    void didTapRetweetedBy();
    void didReply();
    void didQuote();
    void toggleAction(ToggleButton* button, settings::StatusAction action);
    // A like or retweet answered: the mark beside the name and the action button follow `marked`.
    void setMarked(kit::ImageView* mark, ToggleButton* button, bool marked, bool animated);
    void applyMarkedState(kit::ImageView* mark, ToggleButton* button, bool marked);
    void animateMarkedState(kit::ImageView* mark, ToggleButton* button, bool marked,
                            std::chrono::milliseconds duration);
    void addRowPart(QWidget* part, QWidget* next);
    void makeActionBar();
    void placeActionBar(const StatusCellFrames& frames);
    void invalidateLayout();
    bool liesOutOfSight() const;
    void applyFrames();
    void markIcons(const QColor& tint);
    // Shows or hides a liked or retweeted mark, a shown one in the latest tint.
    void showMark(kit::ImageView* mark, bool shown);
    void tintMark(kit::ImageView* mark);

    WeakDelegate<StatusTableViewCellDelegate> statusDelegate_;
    std::optional<QString> id_;
    // What the row was filled with apart from its marks (rowContentKey).
    std::size_t contentKey_ = 0;
    StatusCellLayout layout_ = StatusCellLayout::regular;
    bool showsActionBar_ = false;
    AvatarView* avatar_;
    ElidedLabel* name_;
    ElidedLabel* screenName_;
    TimestampLabel* timestamp_;
    kit::RichTextView* text_;
    InReplyToView* inReplyTo_;
    RetweetedByView* retweetedBy_;
    kit::ImageView* verifiedBadge_;
    kit::ImageView* retweetedByMe_;
    kit::ImageView* likedByMe_;
    // The tint the marks are drawn in, and what each mark's picture was made for.
    struct MarkPicture {
        QColor tint;
        qreal ratio = 0;
    };
    QColor markTint_;
    MarkPicture retweetedMarkPicture_;
    MarkPicture likedMarkPicture_;
    // Null until a row needs them (see quoted() and mediaView()).
    QuotedStatusView* quoted_ = nullptr;
    StatusMediaView* mediaView_ = nullptr;
    StatusMediaView::DisplayMode singleImageDisplayMode_ = StatusMediaView::DisplayMode::fit;
    // Null until the row shows its actions or they are asked for (see makeActionBar()).
    QWidget* actionBar_ = nullptr;
    ToggleButton* replyButton_ = nullptr;
    ToggleButton* quoteButton_ = nullptr;
    ToggleButton* retweetButton_ = nullptr;
    ToggleButton* likeButton_ = nullptr;
    std::optional<double> mediaViewHeight_;
    kit::TextAttributes textAttributes_;
    int separatorInset_ = 0;

    mutable StatusCellFrames frames_;
    mutable int framesWidth_ = -1;
    // The subviews wait for their frames until the cell is shown or resized.
    bool framesPending_ = false;
    bool measuresOnly_ = false;
};

} // namespace nuvra::status
