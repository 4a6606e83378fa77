/*
 * Turns the sizes of a message's parts into rectangles by running a y position down the column.
 * Text and media each advance it, then the avatar and the timestamp are placed from where it
 * ended. The result depends on the arguments alone.
 */
#include "messages/MessageBubbleLayout.h"

#include <algorithm>

namespace nuvra::messages {

// At width 320 a received message gets a column from x 56 to 308, 252 wide, leaving 240 for the
// text; a sent one gets 12 to 264.
MessageBubbleFrames layoutMessageBubble(const MessageBubbleInput& input, int width) {
    using namespace MessageBubbleMetrics;
    MessageBubbleFrames frames;
    const int avatarX = input.incoming ? kMargin : width - kMargin - kBubbleAvatarSide;
    const int columnLeft = input.incoming ? kMargin + kBubbleAvatarSide + kMargin : kMargin;
    const int columnRight = input.incoming ? width - kMargin : width - kMargin - kBubbleAvatarSide - kMargin;
    const int columnWidth = std::max(1, columnRight - columnLeft);
    int y = kMargin;
    if (input.showText) {
        const QSize text = input.textSize ? input.textSize(std::max(1, columnWidth - 2 * kTextInset)) : QSize();
        const int bubbleWidth = std::min(columnWidth, text.width() + 2 * kTextInset);
        const int bubbleHeight = std::max(kMinimumBubbleHeight, text.height() + 2 * kTextInset);
        const int bubbleX = input.incoming ? columnLeft : columnLeft + columnWidth - bubbleWidth;
        frames.bubble = QRect(bubbleX, y, bubbleWidth, bubbleHeight);
        frames.text = frames.bubble.adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset);
        y += bubbleHeight;
    }
    if (input.showMedia) {
        if (input.showText)
            y += kStackSpacing;
        frames.media = QRect(columnLeft, y, columnWidth, columnWidth / 2);
        y += frames.media.height();
    }
    const int columnBottom = std::max(y, kMargin);
    frames.avatar =
        QRect(avatarX, std::max(kMargin, columnBottom - kBubbleAvatarSide), kBubbleAvatarSide, kBubbleAvatarSide);
    // QRect::bottom() is the last row inside, hence the + 1. With text and media hidden the avatar
    // still spans 12 to 44, so a 17-high timestamp starts at 52 and the cell is 81 high.
    const int contentBottom = std::max(columnBottom, frames.avatar.bottom() + 1);
    const int timestampWidth = std::min(columnWidth, input.timestampSize.width());
    const int timestampX = input.incoming ? columnLeft : columnLeft + columnWidth - timestampWidth;
    frames.timestamp =
        QRect(timestampX, contentBottom + kTimestampSpacing, timestampWidth, input.timestampSize.height());
    frames.height = frames.timestamp.bottom() + 1 + kMargin;
    return frames;
}

} // namespace nuvra::messages
