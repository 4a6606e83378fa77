/*
 * Fills and measures the views that different status rows have in common, as free functions that
 * keep no state of their own. showRetweetedBy decides which status a row shows, and the text,
 * author and quote functions then put a given status into the views. The text functions work with
 * attributes the row owns: showStatusText builds text from them, and applyStatusTextTheme updates
 * them before restyling. Optional pieces are hidden or shown here, which layout code can read back
 * through isHidden.
 */
#include "status/StatusRowContent.h"

#include "app/Theme.h"
#include "kit/Icons.h"
#include "status/AvatarView.h"
#include "status/ElidedLabel.h"
#include "status/MediaProportions.h"
#include "status/QuotedStatusView.h"
#include "status/RowContentKey.h"
#include "status/RetweetedByView.h"
#include "status/StatusFonts.h"
#include "status/StatusMediaView.h"
#include "status/StatusText.h"

#include <QObject>

namespace nuvra::status {

model::Status showRetweetedBy(const model::Status& status, RetweetedByView* retweetedBy) {
    if (status.retweetedStatus().isNull()) {
        retweetedBy->hide();
        return status;
    }
    // Gets the retweet itself, not the status it carries, because this line names the retweeter.
    retweetedBy->configure(status);
    retweetedBy->show();
    return statusShownInRow(status);
}

kit::ImageView* makeVerifiedBadge(QWidget* parent, int side, qreal devicePixelRatio) {
    auto* badge = new kit::ImageView(parent);
    badge->setContentMode(kit::ImageView::ContentMode::AspectFit);
    badge->setPixmap(
        kit::Icons::pixmap(QStringLiteral("Verified Badge"), QSize(side, side), QColor(), devicePixelRatio));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    return badge;
}

// textSize is a step added to the base sizes: 1 gives a name of 17 and a screen name of 16.
void setStatusNameFonts(ElidedLabel* name, ElidedLabel* screenName, double textSize) {
    name->setTextFont(systemFont(16 + textSize, QFont::Bold));
    screenName->setTextFont(systemFont(15 + textSize));
}

void setStatusNameColors(ElidedLabel* name, ElidedLabel* screenName, const app::Theme& theme) {
    screenName->setTextColor(theme.secondaryTextColor());
    name->setTextColor(theme.primaryTextColor());
}

// Call it once per text view: another call adds a second pair of connections, and each tap would
// then be reported twice. The connections own the moved callbacks and end when context is
// destroyed.
void routeStatusTextLinks(kit::RichTextView* text, QObject* context, std::function<void(const StatusLink&)> tapped,
                          std::function<void(const StatusLink&, const QPoint&)> longPressed) {
    text->setMaximumLineCount(0);
    QObject::connect(text, &kit::RichTextView::linkTapped, context, [tapped = std::move(tapped)](const QString& value) {
        if (const auto link = StatusLink::fromValue(value))
            tapped(*link);
    });
    QObject::connect(text, &kit::RichTextView::linkLongPressed, context,
                     [longPressed = std::move(longPressed)](const QString& value, const QPoint& point) {
                         if (const auto link = StatusLink::fromValue(value))
                             longPressed(*link, point);
                     });
}

void showStatusText(kit::RichTextView* text, const model::Status& status, const kit::TextAttributes& attributes) {
    text->setAttributedText(attributedStatusText(status.displayText(), status.hashtagEntities(),
                                                 status.userMentionEntities(), status.urlEntities(), attributes));
}

// Changes a copy of the shown text and sets it again, so no status is needed to restyle a row.
void restyleStatusText(kit::RichTextView* text, const kit::TextAttributes& attributes) {
    kit::AttributedText restyled = text->attributedText();
    restyled.applyAttributes(attributes);
    text->setAttributedText(std::move(restyled));
}

// attributes is also an output: the row keeps the new text colour in it for the next
// showStatusText. The link colours go to the view instead.
void applyStatusTextTheme(kit::RichTextView* text, kit::TextAttributes& attributes, const app::Theme& theme,
                          const QColor& tint, const QColor& mutedTint) {
    text->setLinkColor(tint);
    text->setActiveLinkColor(mutedTint);
    attributes.foreground = theme.primaryTextColor();
    restyleStatusText(text, attributes);
}

// Each view is written even when the author is null, so a reused row drops the previous author.
// The screen name is then a lone "@".
void showStatusAuthor(const model::User& author, AvatarView* avatar, ElidedLabel* name, ElidedLabel* screenName) {
    name->setText(author.isNull() ? QString() : author.name());
    screenName->setText(QLatin1Char('@') + (author.isNull() ? QString() : author.screenName()));
    if (author.isNull())
        avatar->clear();
    else
        avatar->setImage(author);
}

void showQuotedStatus(QuotedStatusView* quoted, const model::Status& status) {
    const model::Status quotedStatus = status.quotedStatus();
    if (quotedStatus.isNull()) {
        quoted->hide();
        return;
    }
    quoted->configure(quotedStatus);
    quoted->show();
}

// StatusMediaView stores the bare pointer without owning it, so the row must stay alive as long as
// taps can arrive.
void routeStatusMediaTaps(StatusMediaViewDelegate* row, StatusMediaView* media, QuotedStatusView* quoted) {
    media->setDelegate(row);
    quoted->setImageDelegate(row);
}

int quotedStatusHeight(const QuotedStatusView* quoted, int width) {
    const int height = quoted->heightForWidth(width);
    // Qt answers -1 when a widget has no height for width; 0 is a real height and is kept.
    return height >= 0 ? height : quoted->sizeHint().height();
}

// A single medium of ratio 2 gives 0.5, so 300 wide becomes 150 high. An empty list takes the
// default ratio, like several media, and at(0) is not reached.
double mediaHeightPerWidth(const model::ModelList<model::MediaEntity>& media) {
    return 1.0 / (media.count() == 1 ? mediaAspectRatio(media.at(0)) : kDefaultMediaAspectRatio);
}

} // namespace nuvra::status
