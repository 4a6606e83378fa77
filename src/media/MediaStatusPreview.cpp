/*
 * Fills and lays out by hand a clickable box that shows one status over a picture. configure()
 * sets the text, names and avatar, then calls resizeEvent() to place them, since the labels'
 * heights depend on what was just set. heightForWidth() and resizeEvent() add up the same margins
 * and must change together. The text attributes prepared in the constructor are used again by each
 * configure(), while a theme change touches only the link colours.
 */
#include "media/MediaStatusPreview.h"

#include "kit/PlainTextLabel.h"
#include "kit/RichTextView.h"
#include "status/AvatarView.h"
#include "status/StatusText.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace nuvra::media {

namespace {
constexpr int kPreviewAvatarSide = 48;
constexpr int kSideMargin = 16;
constexpr int kTopMargin = 12;
} // namespace

MediaStatusPreview::MediaStatusPreview(QWidget* parent)
    : QWidget(parent),
      avatar_(new status::AvatarView(this)),
      name_(new kit::PlainTextLabel(this)),
      screenName_(new kit::PlainTextLabel(this)),
      text_(new kit::RichTextView(this)) {
    setObjectName(QStringLiteral("mediaStatusPreview"));
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setPixelSize(16);
    bold.setBold(true);
    name_->setFont(bold);
    QFont plain = font();
    plain.setPixelSize(15);
    screenName_->setFont(plain);
    // Mouse events pass through all the children, so a release on a name, the avatar or a link
    // still reaches mouseReleaseEvent() below.
    for (QLabel* label : {name_, screenName_}) {
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    textAttributes_.font = plain;
    textAttributes_.foreground = Qt::white;
    textAttributes_.lineSpacing = 1.2;
    text_->setMaximumLineCount(6);
    registerForThemeChanges();
}

void MediaStatusPreview::configure(const model::Status& status) {
    if (status.retweetedStatus()) {
        configure(status.retweetedStatus());
        return;
    }
    text_->setAttributedText(status::attributedStatusText(status.displayText(), status.hashtagEntities(),
                                                          status.userMentionEntities(), status.urlEntities(),
                                                          textAttributes_));
    const model::User author = status.user();
    name_->setText(author ? author.name() : QString());
    screenName_->setText(QLatin1Char('@') + (author ? author.screenName() : QString()));
    if (author)
        avatar_->setImage(author);
    setAccessibleName(name_->text() + QLatin1Char(' ') + screenName_->text() + QLatin1Char(' ') + text_->text());
    // New texts need not change the box's size, so Qt might send no resize. The handler ignores
    // its event, which makes null fine here.
    resizeEvent(nullptr);
}

void MediaStatusPreview::onThemeChange(const app::Theme&, const QColor& tint, const QColor& mutedTint) {
    text_->setLinkColor(tint);
    text_->setActiveLinkColor(mutedTint);
}

int MediaStatusPreview::heightForWidth(int width) const {
    // A box 320 wide gives the text 288; if that takes 60, the height is 12 + 48 + 4 + 60 + 12 =
    // 136. Without text it is 76.
    const int textHeight = text_->text().isEmpty() ? 0 : text_->heightForWidth(std::max(1, width - 2 * kSideMargin));
    return kTopMargin + kPreviewAvatarSide + 4 + textHeight + kTopMargin;
}

void MediaStatusPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.7)));
}

void MediaStatusPreview::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, even outside it, so dragging off the
    // box before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void MediaStatusPreview::resizeEvent(QResizeEvent*) {
    avatar_->setGeometry(kSideMargin, kTopMargin, kPreviewAvatarSide, kPreviewAvatarSide);
    const int textLeft = kSideMargin + kPreviewAvatarSide + 8;
    const int textWidth = std::max(0, width() - textLeft - kSideMargin);
    // The names meet at the avatar's middle, y = 36: the name ends there and the screen name
    // starts there.
    const int middle = kTopMargin + kPreviewAvatarSide / 2;
    name_->setGeometry(textLeft, middle - name_->sizeHint().height(), textWidth, name_->sizeHint().height());
    screenName_->setGeometry(textLeft, middle, textWidth, screenName_->sizeHint().height());
    const int textTop = kTopMargin + kPreviewAvatarSide + 4;
    text_->setGeometry(kSideMargin, textTop, std::max(0, width() - 2 * kSideMargin),
                       std::max(0, height() - textTop - kTopMargin));
}

} // namespace nuvra::media
