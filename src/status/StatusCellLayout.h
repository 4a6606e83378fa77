#pragma once

#include "status/MediaProportions.h"

#include <QRect>
#include <array>
#include <functional>

namespace nuvra::status {

// How a status cell arranges its views, chosen once when the cell is made from
// "statusCellLayout" (any value but 1 and 2 reads as regular).
enum class StatusCellLayout { regular = 0, wide = 1, compact = 2 };
StatusCellLayout currentStatusCellLayout();

// The frames of a status cell's views at a width, worked out the way the cell's layout rules say
// (regular: 48-point avatar column with everything to its right; wide: header beside the avatar,
// body under it at full width; compact: wide with a 70-point media square beside the text). Hidden
// views take no room. Pure arithmetic on the sizes the views report.
struct StatusCellFrames {
    QRect avatar;
    QRect headerRow;
    QRect name, verifiedBadge, spacer, likedByMe, retweetedByMe, timestamp;
    QRect screenName;
    QRect body;
    QRect inReplyTo, text, quoted, media, retweetedBy, actionBar;
    std::array<QRect, 4> buttons; // reply, quote, retweet, like; in the action bar
    int height = 0;
};

struct StatusCellLayoutInput {
    StatusCellLayout layout = StatusCellLayout::regular;
    // Natural widths of the header's texts and the screen name's line height.
    int nameWidth = 0;
    int timestampWidth = 0;
    int screenNameHeight = 18;
    // The line height of the name and timestamp; the header row is never lower than headerHeight.
    int nameHeight = 18;
    bool verified = false;
    bool likedByMe = false;
    bool retweetedByMe = false;
    bool showInReplyTo = false;
    bool showQuoted = false;
    bool showMedia = false;
    bool showRetweetedBy = false;
    // The reply, quote, retweet and like buttons under the body ("showTweetActions").
    bool showActionBar = true;
    // The media height per width in the regular and wide layouts (9/16, or 1 / the single
    // medium's ratio in fit mode); capped at maximumMediaHeight.
    double mediaHeightMultiplier = kDefaultMediaHeightPerWidth;
    // Heights of the variable views for a width.
    std::function<int(int)> inReplyToHeight;
    std::function<int(int)> textHeight;
    std::function<int(int)> quotedHeight;
    std::function<int(int)> retweetedByHeight;
};

namespace StatusCellMetrics {
inline constexpr int kCellAvatarSide = 48;
inline constexpr int kHeaderHeight = 18;
inline constexpr int kHeaderSpacing = 4;
inline constexpr int kVerifiedSide = 18;
inline constexpr int kLikedSide = 14;
inline constexpr int kRetweetedSide = 16;
inline constexpr int kBodySpacing = 8;
inline constexpr int kMaximumMediaHeight = 300;
inline constexpr int kCompactMediaSide = 70;
inline constexpr int kCompactRowSpacing = 6;
inline constexpr int kToggleSide = 30;
inline constexpr int kToggleImageInset = 4;
inline constexpr int kActionBarTopInset = 6;
inline constexpr int kActionBarMaximumWidth = 400;
inline constexpr int kRegularSeparatorInset = 72;
} // namespace StatusCellMetrics

StatusCellFrames layoutStatusCell(const StatusCellLayoutInput& input, int width);

} // namespace nuvra::status
