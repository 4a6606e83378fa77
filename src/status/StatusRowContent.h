#pragma once

#include "model/MediaEntity.h"
#include "model/ModelObject.h"
#include "model/Status.h"
#include "kit/AttributedText.h"
#include "kit/ImageView.h"
#include "kit/RichTextView.h"
#include "status/StatusLink.h"

#include <QColor>
#include <QPoint>
#include <functional>

class QObject;
class QWidget;
namespace nuvra::app {
class Theme;
}

namespace nuvra::status {

class AvatarView;
class ElidedLabel;
class QuotedStatusView;
class RetweetedByView;
class StatusMediaView;
class StatusMediaViewDelegate;

// The pieces every status row (timeline, reply chain, focused status) fills the same way; each
// cell keeps its own arrangement and its own delegate calls.

// Returns the status the row shows: for a retweet the status it retweets (followed down a chain of
// retweets), with the line naming who retweeted it shown; for any other status the status itself,
// with that line hidden. The row still keeps the given status's id.
model::Status showRetweetedBy(const model::Status& status, RetweetedByView* retweetedBy);

// The verified badge beside the name: a square picture that lets clicks through.
kit::ImageView* makeVerifiedBadge(QWidget* parent, int side, qreal devicePixelRatio);

// Name and screen name in the row's fonts for a text size step, and in the theme's colours.
void setStatusNameFonts(ElidedLabel* name, ElidedLabel* screenName, double textSize);
void setStatusNameColors(ElidedLabel* name, ElidedLabel* screenName, const app::Theme& theme);

// Lets the text grow to any number of lines and hands its links, already parsed, to the row: a
// tap to `tapped`, a held press to `longPressed` with the point inside the text view. Values
// that are not links of ours are dropped.
void routeStatusTextLinks(kit::RichTextView* text, QObject* context, std::function<void(const StatusLink&)> tapped,
                          std::function<void(const StatusLink&, const QPoint&)> longPressed);

// The status's text with its hashtags, mentions and links marked, in the given attributes.
void showStatusText(kit::RichTextView* text, const model::Status& status, const kit::TextAttributes& attributes);

// Applies changed attributes (font, colour) to the text already shown.
void restyleStatusText(kit::RichTextView* text, const kit::TextAttributes& attributes);

// Link colours from the tint and the theme's text colour into `attributes`, then restyles the text.
// The text lies straight on the cell's content background, so its cell makes its picture opaque on
// the background it shows (setOpaqueBackground), which follows hover and selection.
void applyStatusTextTheme(kit::RichTextView* text, kit::TextAttributes& attributes, const app::Theme& theme,
                          const QColor& tint, const QColor& mutedTint);

// Name, "@" screen name and avatar of the author; a status without one shows blanks.
void showStatusAuthor(const model::User& author, AvatarView* avatar, ElidedLabel* name, ElidedLabel* screenName);

// The quoted box shows the quoted status, or hides when there is none.
void showQuotedStatus(QuotedStatusView* quoted, const model::Status& status);

// Taps on the row's own media and on the media of its quoted box both go to the row, which passes
// them to its delegate.
void routeStatusMediaTaps(StatusMediaViewDelegate* row, StatusMediaView* media, QuotedStatusView* quoted);

// The quoted box's height at a width, its size hint when it has no height-for-width answer.
int quotedStatusHeight(const QuotedStatusView* quoted, int width);

// Media height per width: that of a single medium at its ratio (mediaAspectRatio), else 9/16.
double mediaHeightPerWidth(const model::ModelList<model::MediaEntity>& media);

} // namespace nuvra::status
