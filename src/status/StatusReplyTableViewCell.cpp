/*
 * Builds, fills and lays out a compact status row on top of StatusThreadRowCell. The constructor
 * makes the views and then wires them in setupLayout; configure fills them and ends in a relayout.
 * Geometry comes in two steps: framesFor measures the pieces for a width without moving a view,
 * and placeOwnParts applies the frames of the timestamp and the lower thread line. Hidden pieces
 * of the body get no room, so visibility has to be settled before the row is measured.
 */
#include "status/StatusReplyTableViewCell.h"

#include "status/MediaProportions.h"
#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/SwipableTableViewCell.h"
#include "status/TapRecognizer.h"

#include <algorithm>
#include <cmath>

namespace nuvra::status {

using namespace StatusRowMetrics;

StatusReplyTableViewCell::StatusReplyTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : StatusThreadRowCell(reuseIdentifier, parent) {
    makeHeaderParts();
    timestamp_ = new TimestampLabel(contentView_);
    makeBodyParts();
    replyIndicator_ = new ColorFillView(contentView_);
    makeMediaPart();
    textAttributes_.font = systemFont(15);
    textAttributes_.lineSpacing = 1.5;
    // Needs the views made above. Although virtual, it runs this class's version when called from
    // this constructor, not a subclass's override.
    setupLayout();
    registerForThemeChanges();
    registerForTextSizeChanges();
}

void StatusReplyTableViewCell::setupLayout() {
    avatar_->setCursor(Qt::PointingHandCursor);
    new TapRecognizer(avatar_, [this] {
        if (auto* d = delegate())
            d->didTapAvatar(this);
    });
    timestamp_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // framesFor takes the timestamp's width from its size hint, which a new format can change.
    connect(timestamp_, &TimestampLabel::formatChanged, this, [this] { relayout(); });
    mediaView_->singleImageDisplayMode = StatusMediaView::DisplayMode::fill;
    routeLinksAndMedia();
    new TapRecognizer(quoted_, [this] {
        if (auto* d = delegate())
            d->didTapQuotedStatus(this);
    });
}

// The date, media and author come from the status showStatus returns, while id_ is taken from the
// status passed in.
void StatusReplyTableViewCell::configure(const model::Status& rowStatus) {
    const model::Status status = showStatus(rowStatus);
    timestamp_->setDate(status.timestamp());
    const auto media = status.mediaEntities();
    mediaView_->setVisible(!media.isEmpty());
    if (!media.isEmpty()) {
        const model::User author = status.user();
        mediaView_->configure(media, author.isNull() ? QString() : author.screenName());
    }
    id_ = rowStatus.id();
    relayout();
}

void StatusReplyTableViewCell::showThreadLines(bool above, bool below) {
    inReplyToIndicator_->setVisible(above);
    replyIndicator_->setVisible(below);
}

void StatusReplyTableViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    applyRowTheme(theme, tint, mutedTint);
    static_cast<ColorFillView*>(replyIndicator_)->setColor(mutedTint);
    setTextColor(timestamp_, theme.secondaryTextColor());
}

// size is added to the base sizes: with 2, the text and timestamp get 17 and the name 18.
void StatusReplyTableViewCell::onTextSizeChange(double size) {
    textAttributes_.font = systemFont(15 + size);
    restyleStatusText(text_, textAttributes_);
    timestamp_->setFont(systemFont(15 + size, QFont::Light));
    setStatusNameFonts(name_, screenName_, size);
    relayout();
}

std::unique_ptr<StatusThreadRowCell::Frames> StatusReplyTableViewCell::framesFor(int width) const {
    auto frames = std::make_unique<ReplyFrames>();
    ReplyFrames& f = *frames;
    StatusRowHeaderInput in = statusRowHeaderInput(name_, verifiedBadge_, screenName_);
    const QSize timestampSize = timestamp_->sizeHint();
    in.timestampWidth = timestampSize.width();
    in.timestampHeight = timestampSize.height();
    f.header = layoutStatusRowHeader(in, width);
    const QRect& avatarFrame = f.header.avatar;

    // The body stays in the text column, under the screen name.
    const int contentWidth = std::max(0, width - kMargin - kRowTextX);
    StatusRowStack stack(kRowTextX, f.header.screenName.bottom() + 1 + kSpacing, contentWidth);
    f.text = stack.place(true, [this](int w) { return text_->heightForWidth(w); });
    // isHidden, unlike isVisible, does not depend on the parents, so a row measured before its
    // window shows still counts this piece.
    f.quoted = stack.place(!quoted_->isHidden(), [this](int w) { return quotedStatusHeight(quoted_, w); });
    f.retweetedBy = stack.place(!retweetedBy_->isHidden(), [this](int w) { return retweetedBy_->heightForWidth(w); });
    // A row 400 wide leaves 400 - 12 - 68 = 320 for the column, so a ratio of 9/16 gives a height
    // of 180.
    f.media =
        stack.place(!mediaView_->isHidden(), [](int w) { return int(std::lround(w * kDefaultMediaHeightPerWidth)); });
    f.height = stack.rowHeight(avatarFrame);
    // The avatar covers y 12 to 59, so the line starts at 62, after a gap of two.
    f.replyIndicatorTop = QPoint(f.header.inReplyToLine.x(), avatarFrame.bottom() + 1 + 2);
    return frames;
}

// The cast is unchecked: frames must be the object framesFor made.
void StatusReplyTableViewCell::placeOwnParts(const Frames& frames) {
    const auto& f = static_cast<const ReplyFrames&>(frames);
    // The line runs to the cell's bottom edge, which may lie below the row's preferred height.
    replyIndicator_->setGeometry(QRect(f.replyIndicatorTop, QSize(2, std::max(0, height() - f.replyIndicatorTop.y()))));
    timestamp_->setGeometry(f.header.timestampSlot);
}

} // namespace nuvra::status
