#pragma once

#include <QRect>
#include <QSize>

#include <functional>

namespace nuvra::messages {

// The frames of a message bubble cell at a width, as its layout rules say: a 32-point avatar at the
// leading side (received) or the trailing side (sent); beside it a column that holds the text bubble
// (the text with 6 points of padding, as wide as the text needs, aligned to the avatar's side) and
// below it the media preview (the column's width, half as high); the avatar's bottom on the column's
// bottom; the age 8 points under the column. Hidden parts take no room. Pure arithmetic on the sizes
// the views report.
struct MessageBubbleFrames {
    QRect avatar;
    QRect bubble; // the bubble's background; the text lies inside it with textInset on each side
    QRect text;
    QRect media;
    QRect timestamp;
    int height = 0;
};

struct MessageBubbleInput {
    bool incoming = true;
    bool showText = true;
    bool showMedia = false;
    // The text's size laid out within a width: the widest line and the height.
    std::function<QSize(int width)> textSize;
    QSize timestampSize{0, 17};
};

namespace MessageBubbleMetrics {
inline constexpr int kBubbleAvatarSide = 32;
inline constexpr int kMargin = 12;
inline constexpr int kTextInset = 6;
inline constexpr int kMinimumBubbleHeight = 32;
inline constexpr int kStackSpacing = 6;
inline constexpr int kTimestampSpacing = 8;
} // namespace MessageBubbleMetrics

MessageBubbleFrames layoutMessageBubble(const MessageBubbleInput& input, int width);

} // namespace nuvra::messages
