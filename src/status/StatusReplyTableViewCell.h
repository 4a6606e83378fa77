#pragma once

#include "model/Status.h"
#include "status/StatusLink.h"
#include "status/StatusThreadRowCell.h"
#include "status/TimestampLabel.h"
#include "status/WeakDelegate.h"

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

class StatusReplyTableViewCellDelegate : public StatusThreadRowDelegate {
public:
    virtual ~StatusReplyTableViewCellDelegate() = default;
    virtual void didTapAvatar(StatusReplyTableViewCell* cell) = 0;
    virtual void didTapQuotedStatus(StatusReplyTableViewCell* cell) = 0;
};

// The compact row of a status in the reply chain above the focused status and in the replies
// below it: avatar, name, badge, timestamp, text, quoted status, retweeted-by row and a 16:9 media
// strip, without action buttons. Two thin lines above and below the avatar draw the thread; the
// screen sets them on every dequeue, configure leaves them alone.
class StatusReplyTableViewCell : public StatusThreadRowCell {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kIdentifier{"StatusReplyTableViewCell"};

    explicit StatusReplyTableViewCell(const QString& reuseIdentifier = QString(kIdentifier), QWidget* parent = nullptr);

    StatusReplyTableViewCellDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(StatusReplyTableViewCellDelegate* delegate) { delegate_.set(delegate); }

    TimestampLabel* timestamp() const { return timestamp_; }
    QWidget* replyIndicator() const { return replyIndicator_; }

    virtual void configure(const model::Status& status);
    // The screen's part: the thread lines from the row's place in the list.
    void showThreadLines(bool above, bool below);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    virtual void setupLayout();
    StatusThreadRowDelegate* threadRowDelegate() const override { return delegate(); }
    std::unique_ptr<Frames> framesFor(int width) const override;
    void placeOwnParts(const Frames& frames) override;

private:
    struct ReplyFrames : Frames {
        QPoint replyIndicatorTop;
    };

    WeakDelegate<StatusReplyTableViewCellDelegate> delegate_;
    TimestampLabel* timestamp_;
    QWidget* replyIndicator_;
};

} // namespace nuvra::status
