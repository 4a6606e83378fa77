#include "status/StatusReplyTableViewCell.h"

#include "status/MediaProportions.h"
#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/StatusRowGeometry.h"
#include "status/SwipableTableViewCell.h"
#include "status/TapRecognizer.h"

#include <algorithm>
#include <cmath>

namespace nuvra::status {

using namespace StatusRowMetrics;

struct StatusReplyTableViewCell::Frames {
    StatusRowHeaderFrames header;
    QPoint replyIndicatorTop;
    QRect text, quoted, retweetedBy, media;
    int height = 0;
};

StatusReplyTableViewCell::StatusReplyTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(reuseIdentifier, parent),
      contentView_(new CellContentView(this)),
      avatar_(new AvatarView(contentView_)),
      verifiedBadge_(makeVerifiedBadge(contentView_, badge, devicePixelRatioF())),
      name_(new ElidedLabel(contentView_)),
      screenName_(new ElidedLabel(contentView_)),
      timestamp_(new TimestampLabel(contentView_)),
      text_(new kit::RichTextView(contentView_)),
      retweetedBy_(new RetweetedByView(contentView_)),
      quoted_(new QuotedStatusView(contentView_)),
      inReplyToIndicator_(new ColorFillView(contentView_)),
      replyIndicator_(new ColorFillView(contentView_)),
      mediaView_(new StatusMediaView(contentView_)) {
    textAttributes_.font = systemFont(15);
    textAttributes_.lineSpacing = 1.5;
    hideRowPlacedPart(retweetedBy_);
    hideRowPlacedPart(quoted_);
    hideRowPlacedPart(mediaView_);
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
    connect(timestamp_, &TimestampLabel::formatChanged, this, [this] { applyFrames(); });
    routeStatusMediaTaps(this, mediaView_, quoted_);
    mediaView_->singleImageDisplayMode = StatusMediaView::DisplayMode::fill;
    routeStatusTextLinks(
        text_, this,
        [this](const StatusLink& link) {
            if (auto* d = delegate())
                d->didSelectLink(link);
        },
        [this](const StatusLink& link, const QPoint& point) {
            if (auto* d = delegate())
                d->didLongPressLink(link, text_, point);
        });
    new TapRecognizer(quoted_, [this] {
        if (auto* d = delegate())
            d->didTapQuotedStatus(this);
    });
}

void StatusReplyTableViewCell::configure(const model::Status& rowStatus) {
    const model::Status status = showRetweetedBy(rowStatus, retweetedBy_);
    showStatusText(text_, status, textAttributes_);
    const model::User author = status.user();
    showStatusAuthor(author, avatar_, name_, screenName_);
    verifiedBadge_->setVisible(!author.isNull() && author.verified());
    timestamp_->setDate(status.timestamp());
    showQuotedStatus(quoted_, status);
    const auto media = status.mediaEntities();
    mediaView_->setVisible(!media.isEmpty());
    if (!media.isEmpty())
        mediaView_->configure(media, author.isNull() ? QString() : author.screenName());
    id_ = rowStatus.id();
    applyFrames();
}

void StatusReplyTableViewCell::showThreadLines(bool above, bool below) {
    inReplyToIndicator_->setVisible(above);
    replyIndicator_->setVisible(below);
}

void StatusReplyTableViewCell::didSelectMedia(EntityImageView*, const model::MediaEntity& entity) {
    if (auto* d = delegate())
        d->didSelectMedia(entity);
}

void StatusReplyTableViewCell::didSelectImage(EntityImageView*, int index, const QList<model::MediaEntity>& entities) {
    if (auto* d = delegate())
        d->didSelectImage(index, entities);
}

void StatusReplyTableViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    applyStatusTextTheme(text_, textAttributes_, theme, tint, mutedTint);
    static_cast<ColorFillView*>(inReplyToIndicator_)->setColor(mutedTint);
    static_cast<ColorFillView*>(replyIndicator_)->setColor(mutedTint);
    setTextColor(timestamp_, theme.secondaryTextColor());
    setStatusNameColors(name_, screenName_, theme);
    setSelectionColor(theme.tableCellSelection());
    setBackgroundColor(theme.mainBackground());
    contentView_->setSeparatorColor(theme.toolbarSeparator());
}

void StatusReplyTableViewCell::shownBackgroundChanged(const QColor& shown) {
    // The content covers the cell: it and the text on it show the selection in the cell's place.
    const QColor background = shown.isValid() ? shown : backgroundColor();
    contentView_->setBackgroundColor(background);
    text_->setOpaqueBackground(background);
}

void StatusReplyTableViewCell::onTextSizeChange(double size) {
    textAttributes_.font = systemFont(15 + size);
    restyleStatusText(text_, textAttributes_);
    timestamp_->setFont(systemFont(15 + size, QFont::Light));
    setStatusNameFonts(name_, screenName_, size);
    applyFrames();
}

StatusReplyTableViewCell::Frames StatusReplyTableViewCell::framesFor(int width) const {
    Frames f;
    StatusRowHeaderInput in = statusRowHeaderInput(name_, verifiedBadge_, screenName_);
    const QSize timestampSize = timestamp_->sizeHint();
    in.timestampWidth = timestampSize.width();
    in.timestampHeight = timestampSize.height();
    f.header = layoutStatusRowHeader(in, width);
    const QRect& avatarFrame = f.header.avatar;

    // The body stays in the text column, under the screen name.
    const int contentWidth = std::max(0, width - margin - textX);
    StatusRowStack stack(textX, f.header.screenName.bottom() + 1 + spacing, contentWidth);
    f.text = stack.place(true, [this](int w) { return text_->heightForWidth(w); });
    f.quoted = stack.place(!quoted_->isHidden(), [this](int w) { return quotedStatusHeight(quoted_, w); });
    f.retweetedBy = stack.place(!retweetedBy_->isHidden(), [this](int w) { return retweetedBy_->heightForWidth(w); });
    f.media =
        stack.place(!mediaView_->isHidden(), [](int w) { return int(std::lround(w * defaultMediaHeightPerWidth)); });
    f.height = stack.rowHeight(avatarFrame);
    f.replyIndicatorTop = QPoint(f.header.inReplyToLine.x(), avatarFrame.bottom() + 1 + 2);
    return f;
}

int StatusReplyTableViewCell::preferredHeight(int width) const {
    return framesFor(width).height;
}

void StatusReplyTableViewCell::resizeEvent(QResizeEvent* event) {
    kit::TableViewCell::resizeEvent(event);
    applyFrames();
}

void StatusReplyTableViewCell::applyFrames() {
    if (width() <= 0)
        return;
    contentView_->setGeometry(rect());
    const Frames f = framesFor(width());
    placeStatusRowHeader(f.header, avatar_, inReplyToIndicator_, name_, verifiedBadge_, screenName_);
    // The line runs to the cell's bottom edge, which may lie below the row's preferred height.
    replyIndicator_->setGeometry(QRect(f.replyIndicatorTop, QSize(2, std::max(0, height() - f.replyIndicatorTop.y()))));
    timestamp_->setGeometry(f.header.timestampSlot);
    text_->setGeometry(f.text);
    setGeometryIfShown(quoted_, f.quoted);
    setGeometryIfShown(retweetedBy_, f.retweetedBy);
    setGeometryIfShown(mediaView_, f.media);
}

} // namespace nuvra::status
