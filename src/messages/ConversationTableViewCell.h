#pragma once

#include "api/TwitterClient.h"
#include "app/ResponderTheme.h"
#include "kit/ImageView.h"
#include "kit/RichTextView.h"
#include "kit/TableViewCell.h"
#include "model/DirectMessageEvent.h"
#include "status/AvatarView.h"
#include "status/ElidedLabel.h"

#include <QLabel>

#include <functional>
#include <memory>
#include <optional>

namespace nuvra::messages {

// One row of the conversation list: the partner's avatar, name and "@" screen name, the age of
// the newest message in one abbreviated unit (moving on with the shared minute tick while shown),
// an unread dot in the tint, and the message's text (at most four lines) or, for a message with
// media and no text, a 64-point preview of its first medium fetched signed. Laid out as arithmetic
// on the views' sizes.
class ConversationTableViewCell : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kIdentifier{"ConversationTableViewCell"};

    explicit ConversationTableViewCell(QWidget* parent = nullptr);

    std::function<void()> userAvatarTapped;
    void setClient(std::shared_ptr<api::TwitterClient> client) { client_ = std::move(client); }
    void configure(const model::DirectMessageEvent& message);

    status::AvatarView* avatar() const { return avatar_; }
    status::ElidedLabel* name() const { return name_; }
    status::ElidedLabel* screenName() const { return screenName_; }
    QLabel* timestamp() const { return timestamp_; }
    kit::RichTextView* text() const { return text_; }
    QWidget* unreadBadge() const { return unreadBadge_; }
    kit::ImageView* mediaPreview() const { return mediaPreview_; }

    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Frames {
        QRect avatar, name, screenName, timestamp, badge, body;
        int height = 0;
    };
    Frames framesFor(int width) const;
    // The age of the newest message now; the shared minute tick calls it while the row is shown.
    void showAge();

    std::shared_ptr<api::TwitterClient> client_;
    status::AvatarView* avatar_;
    status::ElidedLabel* name_;
    status::ElidedLabel* screenName_;
    QLabel* timestamp_;
    kit::RichTextView* text_;
    QWidget* unreadBadge_;
    kit::ImageView* mediaPreview_;
    kit::TextAttributes textAttributes_;
    std::optional<QDateTime> sentAt_;
};

} // namespace nuvra::messages
