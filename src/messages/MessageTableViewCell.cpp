/*
 * Shows one message as a cell whose child widgets are filled by configure or configureFailed and
 * then placed from computed frames. Whether the text and the preview are hidden is the state that
 * decides which parts the layout counts. framesForWidth measures the widgets, frames() keeps the
 * result for the current width, and both resizeEvent and paintEvent read it from there. Code that
 * changes a measured size must therefore reset cachedFrames_. The client has to be set before
 * configure, or the message's media is left out.
 */
#include "messages/MessageTableViewCell.h"

#include "kit/TextLayoutCache.h"
#include "messages/AttachmentImage.h"
#include "platform/Scheduler.h"
#include "status/DateTexts.h"
#include "status/MessageMediaRequest.h"
#include "status/MinuteTick.h"
#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/StatusText.h"
#include "status/TapRecognizer.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace nuvra::messages {

namespace {
constexpr qreal kBubbleRadius = 6;
constexpr qreal kPreviewRadius = 6;
} // namespace

// ---- MessageMediaView

MessageMediaView::MessageMediaView(QWidget* parent)
    : kit::ImageView(parent), videoOverlay_(new status::StatusMediaView::VideoOverlay(this)) {
    setContentMode(ContentMode::AspectFill);
    setCornerRadius(kPreviewRadius);
    videoOverlay_->hide();
    setAccessibleName(tr("Media"));
    registerForThemeChanges();
}

// An address that is invalid or has no host clears the picture, so a reused view does not keep the
// previous one. The badge follows the entity's kind in either case.
void MessageMediaView::configure(const model::MediaEntity& entity, const std::shared_ptr<api::TwitterClient>& client) {
    const QUrl url(entity.mediaUrl());
    if (url.isValid() && !url.host().isEmpty())
        setImageUrl(url, status::messageMediaRequest(url, client));
    else
        clear();
    videoOverlay_->setVisible(entity.isVideo());
}

void MessageMediaView::resizeEvent(QResizeEvent* event) {
    kit::ImageView::resizeEvent(event);
    const QSize badge = videoOverlay_->sizeHint();
    // Centres the badge at its preferred size: a 40 by 40 badge in a 300 by 150 preview lands at
    // (130, 55).
    videoOverlay_->setGeometry(QRect(QPoint((width() - badge.width()) / 2, (height() - badge.height()) / 2), badge));
}

void MessageMediaView::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    setBackgroundColor(theme.mediaPreviewBackground());
}

// ---- MessageTableViewCell

MessageTableViewCell::MessageTableViewCell(bool incoming, QWidget* parent)
    : kit::TableViewCell(QString(incoming ? kReceivedIdentifier : kSentIdentifier), parent),
      incoming_(incoming),
      avatar_(new status::AvatarView(this)),
      timestamp_(new QLabel(this)),
      text_(new kit::RichTextView(this)),
      mediaPreview_(new MessageMediaView(this)) {
    textAttributes_.font = status::systemFont(17);
    textAttributes_.lineSpacing = 1.2;
    timestamp_->setAlignment(incoming_ ? Qt::AlignLeft : Qt::AlignRight);
    // Both handlers look the delegate up when a link is used, so it can be set or replaced after
    // construction, and without one the event is dropped.
    status::routeStatusTextLinks(
        text_, this,
        [this](const status::StatusLink& link) {
            if (auto* delegate = this->delegate())
                delegate->messageCellDidSelectLink(link);
        },
        [this](const status::StatusLink& link, const QPoint& point) {
            if (auto* delegate = this->delegate())
                delegate->messageCellDidLongPressLink(link, text_, point);
        });
    text_->setContextClickLongPresses(true);
    new status::TapRecognizer(mediaPreview_, [this] { onMediaTap(); });
    registerForThemeChanges();
    registerForTextSizeChanges();
    status::MinuteTick::followWhileShown(this, [this] { minuteDidPass(); });
}

// Refreshes the age and lays the cell out again only if the label's preferred size changed, as the
// old size is read before the new text is set. A failed message is skipped because its label holds
// the "Not sent" text, which an age would overwrite.
void MessageTableViewCell::minuteDidPass() {
    if (failed_)
        return;
    const QSize size = timestamp_->sizeHint();
    timestamp_->setText(ageText(sentAt_, platform::Scheduler::shared().now()));
    if (timestamp_->sizeHint() != size) {
        cachedFrames_.reset();
        // The cell's own size has not changed, so Qt would send no resize event. Calling the
        // handler directly moves the children; it ignores its argument, which is why null is
        // allowed.
        resizeEvent(nullptr);
    }
}

QString MessageTableViewCell::ageText(const std::optional<QDateTime>& timestamp, const QDateTime& now) {
    if (!timestamp)
        return QStringLiteral("--");
    // The seconds count from the message to now, so a message sent 90 seconds ago passes 90.
    return status::relativeDateText(timestamp->secsTo(now), QLocale());
}

// Fills the cell for an unsent message and sets failed_, which keeps minuteDidPass and
// onThemeChange away from the label's text and colour until configure runs again.
void MessageTableViewCell::configureFailed(const QString& text, const std::optional<QUrl>& picture,
                                           const model::Account& account) {
    failed_ = true;
    if (!text.trimmed().isEmpty()) {
        text_->setAttributedText(kit::AttributedText(text, textAttributes_));
        text_->show();
    } else {
        text_->setAttributedText(kit::AttributedText());
        text_->hide();
    }
    // With no entity kept, onMediaTap does nothing for the picture of a failed message.
    currentMediaEntity_.reset();
    if (picture) {
        showAttachmentImage(*mediaPreview_, *picture);
        mediaPreview_->videoOverlay()->hide();
        mediaPreview_->show();
    } else {
        mediaPreview_->clear();
        mediaPreview_->hide();
    }
    timestamp_->setText(tr("Not sent. Click to send again"));
    status::setTextColor(timestamp_, QColor(0xE0, 0x24, 0x5E));
    avatar_->setImage(account.profileImageUrl());
    avatar_->setAccessibleName(tr("Your picture"));
    cachedFrames_.reset();
    resizeEvent(nullptr);
    update();
}

void MessageTableViewCell::configure(const model::DirectMessageEvent& message, const model::Account& account) {
    // A cell reused after a failed message still has the failure colour on its label, so the
    // colour last given by the theme is put back.
    if (failed_) {
        failed_ = false;
        status::setTextColor(timestamp_, secondaryTextColor_);
    }
    const QString displayText = message.displayText();
    if (!displayText.trimmed().isEmpty()) {
        text_->setAttributedText(status::attributedStatusText(displayText, message.hashtagEntities(),
                                                              message.userMentionEntities(), message.urlEntities(),
                                                              textAttributes_));
        text_->show();
    } else {
        text_->setAttributedText(kit::AttributedText());
        text_->hide();
    }
    sentAt_ = message.timestamp();
    timestamp_->setText(ageText(sentAt_, platform::Scheduler::shared().now()));
    const model::ModelList<model::MediaEntity> media = message.mediaEntities();
    // Only the first medium is shown, and only with a client, which its request needs. The entity
    // is kept so that a later tap can report it.
    if (!media.isEmpty() && client_) {
        currentMediaEntity_ = model::MediaEntity(media.at(0).object().detached());
        mediaPreview_->configure(*currentMediaEntity_, client_);
        mediaPreview_->show();
    } else {
        currentMediaEntity_.reset();
        mediaPreview_->clear();
        mediaPreview_->hide();
    }
    if (incoming_) {
        const model::User user = message.user();
        if (!user.isNull())
            avatar_->setImage(user);
        else
            avatar_->setImage(std::optional<QString>());
    } else {
        avatar_->setImage(account.profileImageUrl());
        avatar_->setAccessibleName(tr("Your picture"));
    }
    cachedFrames_.reset();
    resizeEvent(nullptr);
    update();
}

// Measures the parts as they are now and leaves the cache alone, so it can be asked about a width
// the cell does not have. isHidden is used because isVisible would also be false while the cell
// itself is not yet shown.
MessageBubbleFrames MessageTableViewCell::framesForWidth(int width) const {
    MessageBubbleInput input;
    input.incoming = incoming_;
    input.showText = !text_->isHidden();
    input.showMedia = !mediaPreview_->isHidden();
    input.textSize = [this](int available) {
        const kit::LaidOutText& laid = text_->layoutFor(available);
        qreal widest = 0;
        if (laid.layout)
            for (int i = 0; i < laid.layout->lineCount(); ++i)
                widest = std::max(widest, laid.layout->lineAt(i).naturalTextWidth());
        // Rounds the widest line up and adds one pixel so that a fractional width is not cut: 83.2
        // becomes 85, and the bubble is 97 wide with its insets. The cap keeps the text within the
        // offered width.
        return QSize(std::min(available, int(std::ceil(widest)) + 1), text_->heightForWidth(available));
    };
    input.timestampSize = timestamp_->sizeHint();
    return layoutMessageBubble(input, width);
}

// Recomputes when the cache was reset or the width differs. The reference points into the cache,
// so it should not be held across a reset.
const MessageBubbleFrames& MessageTableViewCell::frames() const {
    if (!cachedFrames_ || cachedWidth_ != width()) {
        cachedFrames_ = framesForWidth(width());
        cachedWidth_ = width();
    }
    return *cachedFrames_;
}

// Uses the cache for the current width but does not store a result for another one, which would
// push out the frames used for placing and painting.
int MessageTableViewCell::preferredHeight(int width) const {
    if (cachedFrames_ && cachedWidth_ == width)
        return cachedFrames_->height;
    return framesForWidth(width).height;
}

void MessageTableViewCell::resizeEvent(QResizeEvent*) {
    const MessageBubbleFrames& f = frames();
    avatar_->setGeometry(f.avatar);
    if (!text_->isHidden())
        text_->setGeometry(f.text);
    if (!mediaPreview_->isHidden())
        mediaPreview_->setGeometry(f.media);
    timestamp_->setGeometry(f.timestamp);
}

// The bubble goes over the cell's own background and under the text view, since Qt paints child
// widgets after their parent. Without text its frame is empty, so nothing is drawn.
void MessageTableViewCell::paintEvent(QPaintEvent* event) {
    kit::TableViewCell::paintEvent(event);
    if (text_->isHidden())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(frames().bubble), kBubbleRadius, kBubbleRadius);
    painter.fillPath(bubble, bubbleColor_);
}

void MessageTableViewCell::onMediaTap() {
    if (currentMediaEntity_)
        if (auto* delegate = this->delegate())
            delegate->messageCellDidSelectMedia(*currentMediaEntity_);
}

// The text view paints an opaque background, so it must get the same colour as the bubble or its
// rectangle would stand out.
void MessageTableViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    setBackgroundColor(theme.mainBackground());
    bubbleColor_ = theme.secondaryBackground();
    text_->setOpaqueBackground(bubbleColor_);
    text_->setLinkColor(tint);
    text_->setActiveLinkColor(mutedTint);
    secondaryTextColor_ = theme.secondaryTextColor();
    // Only the label of a failed message keeps its colour; the stored theme colour is applied when
    // configure next clears the failure.
    if (!failed_)
        status::setTextColor(timestamp_, secondaryTextColor_);
    textAttributes_.foreground = theme.primaryTextColor();
    // The new foreground in textAttributes_ does not reach text that is already set, so that text
    // is restyled here.
    if (!text_->attributedText().text().isEmpty())
        status::restyleStatusText(text_, textAttributes_);
    update();
}

// The size is an offset added to the base sizes: 2 gives 19 for the message font and 17 for the
// age. The cached frames are dropped because the label's preferred size feeds the layout.
void MessageTableViewCell::onTextSizeChange(double size) {
    textAttributes_.font = status::systemFont(17 + size);
    timestamp_->setFont(status::systemFont(15 + size, QFont::Light));
    cachedFrames_.reset();
}

} // namespace nuvra::messages
