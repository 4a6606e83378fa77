#pragma once

#include "app/ResponderTheme.h"
#include "model/Status.h"
#include "kit/ImageView.h"
#include "kit/RichTextView.h"
#include "kit/TableViewCell.h"
#include "status/AvatarView.h"
#include "status/CellContentView.h"
#include "status/CounterButton.h"
#include "status/ElidedLabel.h"
#include "status/MediaProportions.h"
#include "status/QuotedStatusView.h"
#include "status/RetweetedByView.h"
#include "status/StatusCellContextMenu.h"
#include "status/StatusLink.h"
#include "status/StatusMediaView.h"
#include "status/IdentifiableCell.h"
#include "status/WeakDelegate.h"

#include <QLocale>
#include <optional>

namespace nuvra::status {

class StatusDetailTableViewCell;

// Receives every action of the focused status cell; the status-detail screen acts on its own
// focused status.
class StatusDetailTableViewCellDelegate {
public:
    virtual ~StatusDetailTableViewCellDelegate() = default;
    virtual void didTapAvatar() = 0;
    virtual void didTapQuotedStatus() = 0;
    virtual void didTapReply() = 0;
    virtual void didTapQuote() = 0;
    virtual void didTapRetweet(StatusDetailTableViewCell* cell) = 0;
    virtual void didTapLike(StatusDetailTableViewCell* cell) = 0;
    virtual void didLongPressLikeButton(CounterButton* button) = 0;
    virtual void didLongPressRetweetButton(CounterButton* button) = 0;
    virtual void didTapMore(QWidget* button) = 0;
    virtual void didTapSourceLabel(QWidget* label) = 0;
    virtual void didTapRetweeters() = 0;
    virtual void didSelectLink(const StatusLink& link) = 0;
    virtual void didLongPressLink(const StatusLink& link, QWidget* sourceView, const QPoint& point) = 0;
    virtual void didSelectMedia(const model::MediaEntity& entity) = 0;
    virtual void didSelectImage(int index, const QList<model::MediaEntity>& entities) = 0;
};

// The focused status on the status-detail screen, shown in full: larger text, the absolute date
// and time, the posting client ("via " + client), the retweet and like counts under their buttons
// and five actions (reply, quote, retweet, like, more). A thin line above the avatar joins it to
// the chain it replies to.
class StatusDetailTableViewCell : public kit::TableViewCell,
                                  public app::ResponderTheme,
                                  public StatusCellContextMenuSource,
                                  public IdentifiableCell,
                                  public StatusMediaViewDelegate {
    Q_OBJECT
public:
    static constexpr QLatin1StringView identifier{"StatusDetailTableViewCell"};
    static constexpr int maximumMediaHeight = 400;

    explicit StatusDetailTableViewCell(const QString& reuseIdentifier = QString(identifier), QWidget* parent = nullptr);

    const std::optional<QString>& id() const override { return id_; }
    StatusDetailTableViewCellDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(StatusDetailTableViewCellDelegate* delegate) { delegate_.set(delegate); }

    AvatarView* avatar() const { return avatar_; }
    kit::ImageView* verifiedBadge() const { return verifiedBadge_; }
    ElidedLabel* name() const { return name_; }
    ElidedLabel* screenName() const { return screenName_; }
    ElidedLabel* timestamp() const { return timestamp_; }
    kit::RichTextView* text() const { return text_; }
    RetweetedByView* retweetedBy() const { return retweetedBy_; }
    QuotedStatusView* quoted() const { return quoted_; }
    QWidget* inReplyToIndicator() const { return inReplyToIndicator_; }
    CounterButton* replyButton() const { return replyButton_; }
    CounterButton* quoteButton() const { return quoteButton_; }
    CounterButton* retweetButton() const { return retweetButton_; }
    CounterButton* likeButton() const { return likeButton_; }
    CounterButton* moreButton() const { return moreButton_; }
    ElidedLabel* sourceView() const { return sourceView_; }
    StatusMediaView* mediaView() const { return mediaView_; }
    // The media height per content width: 9/16, or 1 / the single medium's ratio.
    double singleImageHeight() const { return singleImageHeight_; }
    const kit::TextAttributes& textAttributes() const { return textAttributes_; }
    // The locale of the date and the counts (the user's by default).
    void setLocale(const QLocale& locale);

    virtual void configure(const model::Status& status);

    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

    // StatusCellContextMenuSource
    QWidget* cellView() const override { return const_cast<StatusDetailTableViewCell*>(this); }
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

    std::optional<QString> id_;
    WeakDelegate<StatusDetailTableViewCellDelegate> delegate_;
    CellContentView* contentView_;
    AvatarView* avatar_;
    kit::ImageView* verifiedBadge_;
    ElidedLabel* name_;
    ElidedLabel* screenName_;
    ElidedLabel* timestamp_;
    kit::RichTextView* text_;
    RetweetedByView* retweetedBy_;
    QuotedStatusView* quoted_;
    QWidget* inReplyToIndicator_;
    QLocale locale_;
    CounterButton* replyButton_;
    CounterButton* quoteButton_;
    CounterButton* retweetButton_;
    CounterButton* likeButton_;
    CounterButton* moreButton_;
    ElidedLabel* sourceView_;
    StatusMediaView* mediaView_;
    double singleImageHeight_ = defaultMediaHeightPerWidth;
    kit::TextAttributes textAttributes_;
};

} // namespace nuvra::status
