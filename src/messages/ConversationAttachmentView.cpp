/*
 * Stacks a remove button and two badges over a picture that fills the widget. The constructor
 * builds and styles the children, resizeEvent places them by hand without a layout, and theme
 * changes recolour only the picture's background. Both badges start hidden and are shown from
 * outside through the accessors.
 */
#include "messages/ConversationAttachmentView.h"

#include "kit/Icons.h"
#include "status/StatusFonts.h"

namespace nuvra::messages {

namespace {
constexpr int kRemoveSide = 40;
constexpr int kInset = 8;
} // namespace

ConversationAttachmentView::ConversationAttachmentView(QWidget* parent)
    : QWidget(parent),
      image_(new kit::ImageView(this)),
      removeButton_(new QToolButton(this)),
      videoOverlay_(new status::StatusMediaView::VideoOverlay(this)),
      gifOverlay_(new QLabel(QStringLiteral("GIF"), this)) {
    image_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    image_->setCornerRadius(6);
    removeButton_->setIcon(kit::Icons::icon(QStringLiteral("Close"), Qt::white));
    removeButton_->setIconSize(QSize(20, 20));
    removeButton_->setAccessibleName(tr("Remove attachment"));
    // The radius of 20 is half of kRemoveSide, which makes the button a circle; change them
    // together.
    removeButton_->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(0,0,0,153); border: none; border-radius: 20px; }"));
    connect(removeButton_, &QToolButton::clicked, this, [this] {
        // The view removes nothing itself, and without a handler the click does nothing.
        if (onRemove)
            onRemove();
    });
    videoOverlay_->hide();
    gifOverlay_->setFont(status::systemFont(12, QFont::DemiBold));
    gifOverlay_->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,204); border-radius: 2px; padding: 2px 3px; }"));
    gifOverlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    gifOverlay_->hide();
    // Comes last because onThemeChange uses image_.
    registerForThemeChanges();
}

void ConversationAttachmentView::resizeEvent(QResizeEvent*) {
    image_->setGeometry(rect());
    removeButton_->setGeometry(kInset, kInset, kRemoveSide, kRemoveSide);
    const QSize badge = videoOverlay_->sizeHint();
    // Centred at its preferred size: a badge 60 wide in a view of 300 starts at 120.
    videoOverlay_->setGeometry(QRect(QPoint((width() - badge.width()) / 2, (height() - badge.height()) / 2), badge));
    const QSize gif = gifOverlay_->sizeHint();
    gifOverlay_->setGeometry(width() - kInset - gif.width(), height() - kInset - gif.height(), gif.width(),
                             gif.height());
    // The badges are created later and would otherwise lie above the button where they overlap in
    // a small view.
    removeButton_->raise();
}

void ConversationAttachmentView::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    image_->setBackgroundColor(theme.mediaPreviewBackground());
}

} // namespace nuvra::messages
