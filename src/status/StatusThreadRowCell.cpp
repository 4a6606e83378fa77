/*
 * Builds, fills, colours and places the parts that the rows of a status thread have in common. A
 * subclass calls the make methods, then routeLinksAndMedia, and fills the row through showStatus.
 * Sizes come from the subclass's framesFor, whose result is cached for one width and serves both
 * preferredHeight and applyFrames. Taps on links and media go out through threadRowDelegate.
 */
#include "status/StatusThreadRowCell.h"

#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/SwipableTableViewCell.h"

namespace nuvra::status {

using namespace StatusRowMetrics;

StatusThreadRowCell::StatusThreadRowCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(reuseIdentifier, parent) {}

// Has to run before makeBodyParts and makeMediaPart, which parent their widgets to the content
// view created here.
void StatusThreadRowCell::makeHeaderParts() {
    contentView_ = new CellContentView(this);
    avatar_ = new AvatarView(contentView_);
    verifiedBadge_ = makeVerifiedBadge(contentView_, kBadge, devicePixelRatioF());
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

// Call this once the text, quoted status and media strip exist, since their pointers are handed
// over here. The lambdas ask for the delegate at each tap, so a later change of delegate takes
// effect and a null one drops the tap.
void StatusThreadRowCell::routeLinksAndMedia() {
    routeStatusMediaTaps(this, mediaView_, quoted_);
    routeStatusTextLinks(
        text_, this,
        [this](const StatusLink& link) {
            if (auto* d = threadRowDelegate())
                d->didSelectLink(link);
        },
        [this](const StatusLink& link, const QPoint& point) {
            if (auto* d = threadRowDelegate())
                d->didLongPressLink(link, text_, point);
        });
}

void StatusThreadRowCell::didSelectMedia(EntityImageView*, const model::MediaEntity& entity) {
    if (auto* d = threadRowDelegate())
        d->didSelectMedia(entity);
}

void StatusThreadRowCell::didSelectImage(EntityImageView*, int index, const QList<model::MediaEntity>& entities) {
    if (auto* d = threadRowDelegate())
        d->didSelectImage(index, entities);
}

// Everything after the first line reads the returned status, not rowStatus, so a retweet shows the
// original author and text. Neither id_ nor the layout is touched here; the caller sees to both.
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
    // The cast holds because makeBodyParts creates the indicator as a ColorFillView; the field is
    // only typed as QWidget.
    static_cast<ColorFillView*>(inReplyToIndicator_)->setColor(mutedTint);
    setSelectionColor(theme.tableCellSelection());
    setBackgroundColor(theme.mainBackground());
    contentView_->setSeparatorColor(theme.toolbarSeparator());
}

int StatusThreadRowCell::preferredHeight(int width) const {
    return framesAt(width).height;
}

const StatusThreadRowCell::Frames& StatusThreadRowCell::framesAt(int width) const {
    // Measuring at 400 and then resizing to 400 calls framesFor once; asking at 320 in between
    // replaces the entry. The reference returned is good only until the entry is replaced.
    if (!frames_ || width != framesWidth_) {
        frames_ = framesFor(width);
        framesWidth_ = width;
    }
    return *frames_;
}

// The cache has to be dropped first: at an unchanged width applyFrames would otherwise place the
// parts by the old frames.
void StatusThreadRowCell::relayout() {
    invalidateFrames();
    applyFrames();
}

void StatusThreadRowCell::applyFrames() {
    // Without a width there is nothing to place yet; resizeEvent comes back here once the row gets
    // one.
    if (width() <= 0)
        return;
    // Held while placing: a part that asks the row's height at another width lays it out anew.
    framesAt(width());
    const std::shared_ptr<const Frames> frames = frames_;
    const Frames& f = *frames;
    contentView_->setGeometry(rect());
    placeStatusRowHeader(f.header, avatar_, inReplyToIndicator_, name_, verifiedBadge_, screenName_);
    text_->setGeometry(f.text);
    setGeometryIfShown(quoted_, f.quoted);
    setGeometryIfShown(mediaView_, f.media);
    setGeometryIfShown(retweetedBy_, f.retweetedBy);
    placeOwnParts(f);
}

void StatusThreadRowCell::resizeEvent(QResizeEvent* event) {
    kit::TableViewCell::resizeEvent(event);
    applyFrames();
}

// An invalid colour means the row's own background is shown.
void StatusThreadRowCell::shownBackgroundChanged(const QColor& shown) {
    // The content covers the cell: it and the text on it show the selection in the cell's place.
    const QColor background = shown.isValid() ? shown : backgroundColor();
    contentView_->setBackgroundColor(background);
    text_->setOpaqueBackground(background);
}

} // namespace nuvra::status
