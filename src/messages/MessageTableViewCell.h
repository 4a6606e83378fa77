#pragma once

#include "api/TwitterClient.h"
#include "app/ResponderTheme.h"
#include "kit/ImageView.h"
#include "kit/RichTextView.h"
#include "kit/TableViewCell.h"
#include "messages/MessageBubbleLayout.h"
#include "model/Account.h"
#include "model/DirectMessageEvent.h"
#include "model/MediaEntity.h"
#include "status/AvatarView.h"
#include "status/StatusLink.h"
#include "status/StatusMediaView.h"
#include "status/WeakDelegate.h"

#include <QLabel>

#include <memory>
#include <optional>

namespace nuvra::messages {

// What a bubble reports; the conversation screen answers it.
class MessageTableViewCellDelegate {
public:
    virtual ~MessageTableViewCellDelegate() = default;
    virtual void messageCellDidSelectLink(const status::StatusLink& link) = 0;
    virtual void messageCellDidLongPressLink(const status::StatusLink& link, QWidget* view, const QPoint& point) = 0;
    virtual void messageCellDidSelectMedia(const model::MediaEntity& entity) = 0;
};

// The preview of a message's first medium: the picture, fetched signed with the account's client
// (see status/MessageMediaRequest.h), with the play badge for moving media.
class MessageMediaView : public kit::ImageView, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit MessageMediaView(QWidget* parent = nullptr);
    void configure(const model::MediaEntity& entity, const std::shared_ptr<api::TwitterClient>& client);
    status::StatusMediaView::VideoOverlay* videoOverlay() const { return videoOverlay_; }
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    status::StatusMediaView::VideoOverlay* videoOverlay_;
};

// One message of a conversation: the text in a rounded bubble with its hashtags, mentions and links,
// the first medium below it, the age below that, and an avatar beside. Received messages sit at the
// leading side with the partner's avatar, sent ones at the trailing side with the account's. Laid
// out by layoutMessageBubble, cached per width until the cell is configured again.
class MessageTableViewCell : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kReceivedIdentifier{"ReceivedMessageTableViewCell"};
    static constexpr QLatin1StringView kSentIdentifier{"SentMessageTableViewCell"};

    // incoming: the received kind, else the sent kind.
    MessageTableViewCell(bool incoming, QWidget* parent = nullptr);

    bool incoming() const { return incoming_; }
    void setDelegate(MessageTableViewCellDelegate* delegate) { delegate_.set(delegate); }
    MessageTableViewCellDelegate* delegate() const { return delegate_.get(); }
    void setClient(std::shared_ptr<api::TwitterClient> client) { client_ = std::move(client); }

    void configure(const model::DirectMessageEvent& message, const model::Account& account);
    // A sent message that did not go out: its text, its attachment's picture (a file of ours or a
    // remote GIF, fetched unsigned), and "Not sent" in place of the age.
    void configureFailed(const QString& text, const std::optional<QUrl>& picture, const model::Account& account);
    bool isFailed() const { return failed_; }

    status::AvatarView* avatar() const { return avatar_; }
    kit::RichTextView* textView() const { return text_; }
    MessageMediaView* mediaPreview() const { return mediaPreview_; }
    QLabel* timestamp() const { return timestamp_; }
    const std::optional<model::MediaEntity>& currentMediaEntity() const { return currentMediaEntity_; }
    QRect bubbleRect() const { return frames().bubble; }
    QColor bubbleColor() const { return bubbleColor_; }

    // The age of a message in one abbreviated unit; "--" without a date.
    static QString ageText(const std::optional<QDateTime>& timestamp, const QDateTime& now);

    MessageBubbleFrames framesForWidth(int width) const;
    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const MessageBubbleFrames& frames() const;
    void onMediaTap();
    // The age moves on while the bubble is shown.
    void minuteDidPass();

    bool incoming_;
    status::WeakDelegate<MessageTableViewCellDelegate> delegate_;
    std::shared_ptr<api::TwitterClient> client_;
    status::AvatarView* avatar_;
    QLabel* timestamp_;
    kit::RichTextView* text_;
    MessageMediaView* mediaPreview_;
    std::optional<model::MediaEntity> currentMediaEntity_;
    kit::TextAttributes textAttributes_;
    QColor bubbleColor_;
    QColor secondaryTextColor_;
    bool failed_ = false;
    std::optional<QDateTime> sentAt_;
    mutable std::optional<MessageBubbleFrames> cachedFrames_;
    mutable int cachedWidth_ = -1;
};

} // namespace nuvra::messages
