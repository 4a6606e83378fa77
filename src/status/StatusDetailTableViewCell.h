#pragma once

#include "model/Status.h"
#include "status/CounterButton.h"
#include "status/MediaProportions.h"
#include "status/StatusLink.h"
#include "status/StatusThreadRowCell.h"
#include "status/WeakDelegate.h"

#include <QLocale>
#include <array>

namespace nuvra::status {

class StatusDetailTableViewCell;

// Receives every action of the focused status cell; the status-detail screen acts on its own
// focused status.
class StatusDetailTableViewCellDelegate : public StatusThreadRowDelegate {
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
};

// The focused status on the status-detail screen, shown in full: larger text, the absolute date
// and time, the posting client ("via " + client), the retweet and like counts under their buttons
// and five actions (reply, quote, retweet, like, more). A thin line above the avatar joins it to
// the chain it replies to.
class StatusDetailTableViewCell : public StatusThreadRowCell {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kIdentifier{"StatusDetailTableViewCell"};
    static constexpr int kMaximumMediaHeight = 400;

    explicit StatusDetailTableViewCell(const QString& reuseIdentifier = QString(kIdentifier),
                                       QWidget* parent = nullptr);

    StatusDetailTableViewCellDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(StatusDetailTableViewCellDelegate* delegate) { delegate_.set(delegate); }

    ElidedLabel* timestamp() const { return timestamp_; }
    CounterButton* replyButton() const { return replyButton_; }
    CounterButton* quoteButton() const { return quoteButton_; }
    CounterButton* retweetButton() const { return retweetButton_; }
    CounterButton* likeButton() const { return likeButton_; }
    CounterButton* moreButton() const { return moreButton_; }
    ElidedLabel* sourceView() const { return sourceView_; }
    // The media height per content width: 9/16, or 1 / the single medium's ratio.
    double singleImageHeight() const { return singleImageHeight_; }
    // The locale of the date and the counts (the user's by default).
    void setLocale(const QLocale& locale);

    virtual void configure(const model::Status& status);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    virtual void setupLayout();
    StatusThreadRowDelegate* threadRowDelegate() const override { return delegate(); }
    std::unique_ptr<Frames> framesFor(int width) const override;
    void placeOwnParts(const Frames& frames) override;

private:
    struct DetailFrames : Frames {
        QRect timestamp, actionRow, source;
        std::array<QRect, 5> buttons;
    };

    WeakDelegate<StatusDetailTableViewCellDelegate> delegate_;
    ElidedLabel* timestamp_;
    QLocale locale_;
    CounterButton* replyButton_;
    CounterButton* quoteButton_;
    CounterButton* retweetButton_;
    CounterButton* likeButton_;
    CounterButton* moreButton_;
    ElidedLabel* sourceView_;
    double singleImageHeight_ = kDefaultMediaHeightPerWidth;
};

} // namespace nuvra::status
