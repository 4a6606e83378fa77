#include "messages/MessageBubbleLayout.h"

#include <algorithm>

namespace nuvra::messages {

MessageBubbleFrames layoutMessageBubble(const MessageBubbleInput& input, int width) {
    using namespace MessageBubbleMetrics;
    MessageBubbleFrames frames;
    const int avatarX = input.incoming ? margin : width - margin - avatarSide;
    const int columnLeft = input.incoming ? margin + avatarSide + margin : margin;
    const int columnRight = input.incoming ? width - margin : width - margin - avatarSide - margin;
    const int columnWidth = std::max(1, columnRight - columnLeft);
    int y = margin;
    if (input.showText) {
        const QSize text = input.textSize ? input.textSize(std::max(1, columnWidth - 2 * textInset)) : QSize();
        const int bubbleWidth = std::min(columnWidth, text.width() + 2 * textInset);
        const int bubbleHeight = std::max(minimumBubbleHeight, text.height() + 2 * textInset);
        const int bubbleX = input.incoming ? columnLeft : columnLeft + columnWidth - bubbleWidth;
        frames.bubble = QRect(bubbleX, y, bubbleWidth, bubbleHeight);
        frames.text = frames.bubble.adjusted(textInset, textInset, -textInset, -textInset);
        y += bubbleHeight;
    }
    if (input.showMedia) {
        if (input.showText)
            y += stackSpacing;
        frames.media = QRect(columnLeft, y, columnWidth, columnWidth / 2);
        y += frames.media.height();
    }
    const int columnBottom = std::max(y, margin);
    frames.avatar = QRect(avatarX, std::max(margin, columnBottom - avatarSide), avatarSide, avatarSide);
    const int contentBottom = std::max(columnBottom, frames.avatar.bottom() + 1);
    const int timestampWidth = std::min(columnWidth, input.timestampSize.width());
    const int timestampX = input.incoming ? columnLeft : columnLeft + columnWidth - timestampWidth;
    frames.timestamp =
        QRect(timestampX, contentBottom + timestampSpacing, timestampWidth, input.timestampSize.height());
    frames.height = frames.timestamp.bottom() + 1 + margin;
    return frames;
}

} // namespace nuvra::messages
