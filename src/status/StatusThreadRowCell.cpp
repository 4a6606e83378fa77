#include "status/StatusThreadRowCell.h"

#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/SwipableTableViewCell.h"

namespace nuvra::status {

using namespace StatusRowMetrics;

StatusThreadRowCell::StatusThreadRowCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(reuseIdentifier, parent) {}

void StatusThreadRowCell::makeHeaderParts() {
    contentView_ = new CellContentView(this);
    avatar_ = new AvatarView(contentView_);
    verifiedBadge_ = makeVerifiedBadge(contentView_, badge, devicePixelRatioF());
    name_ = new ElidedLabel(contentView_);
    screenName_ = new ElidedLabel(contentView_);
}

void StatusThreadRowCell::makeBodyParts() {
    text_ = new kit::RichTextView(contentView_);
    retweetedBy_ = new RetweetedByView(contentView_);
    quoted_ = new QuotedStatusView(contentView_);
    inReplyToIndicator_ = new ColorFillView(contentView_);
    hideRowPlacedPart(retweetedBy_);
    hideRowPlacedPart(quoted_);
}

void StatusThreadRowCell::makeMediaPart() {
    mediaView_ = new StatusMediaView(contentView_);
    hideRowPlacedPart(mediaView_);
}

model::Status StatusThreadRowCell::showStatus(const model::Status& rowStatus) {
    const model::Status status = showRetweetedBy(rowStatus, retweetedBy_);
    showStatusText(text_, status, textAttributes_);
    const model::User author = status.user();
    showStatusAuthor(author, avatar_, name_, screenName_);
    verifiedBadge_->setVisible(!author.isNull() && author.verified());
    showQuotedStatus(quoted_, status);
    return status;
}

void StatusThreadRowCell::applyRowTheme(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    applyStatusTextTheme(text_, textAttributes_, theme, tint, mutedTint);
    setStatusNameColors(name_, screenName_, theme);
    static_cast<ColorFillView*>(inReplyToIndicator_)->setColor(mutedTint);
    setSelectionColor(theme.tableCellSelection());
    setBackgroundColor(theme.mainBackground());
    contentView_->setSeparatorColor(theme.toolbarSeparator());
}

void StatusThreadRowCell::placeSharedParts(const StatusRowHeaderFrames& header, const QRect& text, const QRect& quoted,
                                           const QRect& retweetedBy, const QRect& media) {
    contentView_->setGeometry(rect());
    placeStatusRowHeader(header, avatar_, inReplyToIndicator_, name_, verifiedBadge_, screenName_);
    text_->setGeometry(text);
    setGeometryIfShown(quoted_, quoted);
    setGeometryIfShown(mediaView_, media);
    setGeometryIfShown(retweetedBy_, retweetedBy);
}

void StatusThreadRowCell::resizeEvent(QResizeEvent* event) {
    kit::TableViewCell::resizeEvent(event);
    applyFrames();
}

void StatusThreadRowCell::shownBackgroundChanged(const QColor& shown) {
    // The content covers the cell: it and the text on it show the selection in the cell's place.
    const QColor background = shown.isValid() ? shown : backgroundColor();
    contentView_->setBackgroundColor(background);
    text_->setOpaqueBackground(background);
}

} // namespace nuvra::status
