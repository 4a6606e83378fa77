/*
 * Shows one direct-message event as a row and keeps it current as time, theme and text size
 * change. configure fills the views and chooses between text and media preview by hiding one of
 * them; framesFor reads that hidden state and the views' sizes and computes the geometry that both
 * preferredHeight and resizeEvent use. A change of content or font therefore ends in a direct call
 * of resizeEvent. setClient has to come before configure for a preview to appear.
 */
#include "messages/ConversationTableViewCell.h"

#include "kit/PaletteColors.h"
#include "messages/MessageTableViewCell.h"
#include "platform/Scheduler.h"
#include "status/MessageMediaRequest.h"
#include "status/MinuteTick.h"
#include "status/StatusFonts.h"
#include "status/TapRecognizer.h"

namespace nuvra::messages {

namespace {
constexpr int kAvatarSide = 48;
constexpr int kBadgeSide = 12;
constexpr int kPreviewSide = 64;
// 16 + 48 + 8 = 72: the left margin, the avatar and the gap after it.
constexpr int kTextX = 16 + kAvatarSide + 8;
} // namespace

ConversationTableViewCell::ConversationTableViewCell(QWidget* parent)
    : kit::TableViewCell(QString(kIdentifier), parent),
      avatar_(new status::AvatarView(this)),
      name_(new status::ElidedLabel(this)),
      screenName_(new status::ElidedLabel(this)),
      timestamp_(new QLabel(this)),
      text_(new kit::RichTextView(this)),
      unreadBadge_(new QWidget(this)),
      mediaPreview_(new kit::ImageView(this)) {
    timestamp_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text_->setMaximumLineCount(4);
    // Clicks on the text pass through to the row, which would otherwise not get them.
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    unreadBadge_->setAttribute(Qt::WA_StyledBackground);
    unreadBadge_->setAccessibleName(tr("Unread"));
    mediaPreview_->setCornerRadius(6);
    mediaPreview_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    mediaPreview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatar_->setCursor(Qt::PointingHandCursor);
    // The callback is looked up at the moment of the tap, so userAvatarTapped may be set or
    // replaced after construction.
    new status::TapRecognizer(avatar_, [this] {
        if (userAvatarTapped)
            userAvatarTapped();
    });
    registerForThemeChanges();
    registerForTextSizeChanges();
    status::MinuteTick::followWhileShown(this, [this] { showAge(); });
}

void ConversationTableViewCell::configure(const model::DirectMessageEvent& message) {
    const QString displayText = message.displayText();
    const model::ModelList<model::MediaEntity> media = message.mediaEntities();
    // The media request needs the client, so without one a message with media alone takes the text
    // branch and shows its empty text.
    if (displayText.trimmed().isEmpty() && !media.isEmpty() && client_) {
        text_->hide();
        mediaPreview_->show();
        const QUrl url(media.at(0).mediaUrl());
        // A URL without a host is not requested. The view is cleared instead, so that a row used
        // again does not keep the previous message's picture.
        if (url.isValid() && !url.host().isEmpty())
            mediaPreview_->setImageUrl(url, status::messageMediaRequest(url, client_));
        else
            mediaPreview_->clear();
    } else {
        text_->setAttributedText(kit::AttributedText(displayText, textAttributes_));
        text_->show();
        mediaPreview_->clear();
        mediaPreview_->hide();
    }
    const model::User user = message.user();
    name_->setText(user.isNull() ? QString() : user.name());
    screenName_->setText(QLatin1Char('@') + (user.isNull() ? QString() : user.screenName()));
    sentAt_ = message.timestamp();
    timestamp_->setText(MessageTableViewCell::ageText(sentAt_, platform::Scheduler::shared().now()));
    if (!user.isNull())
        avatar_->setImage(user);
    else
        avatar_->setImage(std::optional<QString>());
    // Set before the layout below, since framesFor moves the timestamp into the badge's room when
    // the badge is hidden.
    unreadBadge_->setVisible(!message.read());
    // New content moves the frames without changing the row's own size, so Qt would send no event.
    // Null will do because the handler ignores its argument.
    resizeEvent(nullptr);
}

void ConversationTableViewCell::showAge() {
    const QString age = MessageTableViewCell::ageText(sentAt_, platform::Scheduler::shared().now());
    if (age == timestamp_->text())
        return;
    // Taken before the new text goes in, so that the row is laid out again only when the label's
    // size changed; the name's room depends on its width.
    const QSize size = timestamp_->sizeHint();
    timestamp_->setText(age);
    if (timestamp_->sizeHint() != size)
        resizeEvent(nullptr);
}

// The header is shared out from the right edge inwards. At width 400 with the badge shown and a
// timestamp 30 wide, the badge starts at 372, the timestamp at 334, and the name gets at most 330
// - 72 = 258. isHidden is asked rather than isVisible, so a row not yet on screen measures the
// same.
ConversationTableViewCell::Frames ConversationTableViewCell::framesFor(int width) const {
    Frames f;
    const int right = width - 16;
    f.avatar = QRect(16, 12, kAvatarSide, kAvatarSide);
    const QSize stamp = timestamp_->sizeHint();
    const int headerHeight = std::max(name_->lineHeight(), stamp.height());
    int statusLeft = right;
    if (!unreadBadge_->isHidden()) {
        f.badge = QRect(right - kBadgeSide, 12 + (headerHeight - kBadgeSide) / 2, kBadgeSide, kBadgeSide);
        statusLeft = f.badge.left() - 8;
    }
    f.timestamp = QRect(statusLeft - stamp.width(), 12, stamp.width(), headerHeight);
    const int nameRight = f.timestamp.left() - 4;
    f.name = QRect(kTextX, 12, std::max(0, std::min(name_->naturalWidth(), nameRight - kTextX)), name_->lineHeight());
    f.screenName = QRect(kTextX, f.name.bottom() + 1 + 2, std::max(1, right - kTextX), screenName_->lineHeight());
    const int bodyTop = f.screenName.bottom() + 1 + 8;
    const int bodyWidth = std::max(1, right - kTextX);
    if (!mediaPreview_->isHidden())
        f.body = QRect(kTextX, bodyTop, kPreviewSide, kPreviewSide);
    else
        f.body = QRect(kTextX, bodyTop, bodyWidth, text_->heightForWidth(bodyWidth));
    // QRect::bottom() is top + height - 1, hence the + 1. With a name 20 high and a screen name 18
    // high, a preview spans 60 to 124 and the row is 136 high. The avatar sets the least height,
    // 60 + 12 = 72.
    f.height = std::max(f.avatar.bottom() + 1, f.body.bottom() + 1) + 12;
    return f;
}

int ConversationTableViewCell::preferredHeight(int width) const {
    return framesFor(width).height;
}

void ConversationTableViewCell::resizeEvent(QResizeEvent*) {
    const Frames f = framesFor(width());
    avatar_->setGeometry(f.avatar);
    name_->setGeometry(f.name);
    screenName_->setGeometry(f.screenName);
    timestamp_->setGeometry(f.timestamp);
    unreadBadge_->setGeometry(f.badge);
    if (!mediaPreview_->isHidden())
        mediaPreview_->setGeometry(f.body);
    else
        text_->setGeometry(f.body);
}

void ConversationTableViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setBackgroundColor(theme.mainBackground());
    setHoverColor(theme.tableCellSelection());
    setSelectionColor(theme.tableCellSelection());
    // Kept for later configure calls. Text already shown carries the old colour in its attributes
    // and has to be built again.
    textAttributes_.foreground = theme.primaryTextColor();
    if (!text_->text().isEmpty())
        text_->setAttributedText(kit::AttributedText(text_->text(), textAttributes_));
    name_->setTextColor(theme.primaryTextColor());
    screenName_->setTextColor(theme.secondaryTextColor());
    status::setTextColor(timestamp_, theme.secondaryTextColor());
    unreadBadge_->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(tint.name()));
    mediaPreview_->setBackgroundColor(theme.mediaPreviewBackground());
}

// The size is an offset on each base size: 2 gives 19 for the message and 18 for the name. The
// fonts go in before the layout at the end, which measures with them.
void ConversationTableViewCell::onTextSizeChange(double size) {
    textAttributes_.font = status::systemFont(17 + size);
    if (!text_->text().isEmpty())
        text_->setAttributedText(kit::AttributedText(text_->text(), textAttributes_));
    timestamp_->setFont(status::systemFont(15 + size, QFont::Light));
    name_->setTextFont(status::systemFont(16 + size, QFont::Bold));
    screenName_->setTextFont(status::systemFont(15 + size));
    resizeEvent(nullptr);
}

} // namespace nuvra::messages
