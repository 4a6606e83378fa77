#include "status/StatusCellLayout.h"

#include "settings/Default.h"
#include "status/StatusRowGeometry.h"

#include <algorithm>
#include <cmath>

namespace nuvra::status {

using namespace StatusCellMetrics;

StatusCellLayout currentStatusCellLayout() {
    switch (settings::Default::kStatusCellLayout.get()) {
    case 1: return StatusCellLayout::wide;
    case 2: return StatusCellLayout::compact;
    default: return StatusCellLayout::regular;
    }
}

namespace {

// name, badge, spacer, liked, retweeted, timestamp in one centred line; the name gives way first.
void layoutHeader(const StatusCellLayoutInput& in, StatusCellFrames& f) {
    const QRect row = f.headerRow;
    struct Item {
        QRect* frame;
        int width;
        int height;
        bool shown;
    };
    Item items[] = {
        {&f.name, in.nameWidth, row.height(), true},
        {&f.verifiedBadge, kVerifiedSide, kVerifiedSide, in.verified},
        {&f.spacer, 0, kHeaderHeight, true},
        {&f.likedByMe, kLikedSide, kLikedSide, in.likedByMe},
        {&f.retweetedByMe, kRetweetedSide, kRetweetedSide, in.retweetedByMe},
        {&f.timestamp, in.timestampWidth, row.height(), true},
    };
    int fixed = 0;
    int shown = 0;
    for (const Item& item : items) {
        if (!item.shown)
            continue;
        ++shown;
        if (item.frame != &f.name && item.frame != &f.spacer)
            fixed += item.width;
    }
    fixed += kHeaderSpacing * std::max(0, shown - 1);
    const int free = std::max(0, row.width() - fixed);
    const int nameWidth = std::min(in.nameWidth, free);
    const int spacerWidth = free - nameWidth;
    int x = row.x();
    for (Item& item : items) {
        if (!item.shown) {
            *item.frame = QRect();
            continue;
        }
        const int w = item.frame == &f.name ? nameWidth : item.frame == &f.spacer ? spacerWidth : item.width;
        const int y = row.y() + (row.height() - item.height) / 2;
        *item.frame = QRect(x, y, w, item.height);
        x += w + kHeaderSpacing;
    }
}

void layoutActionBar(StatusCellFrames& f) {
    const QRect bar = f.actionBar;
    const int stackWidth = std::min(bar.width(), kActionBarMaximumWidth);
    const int count = int(f.buttons.size());
    const double gap = std::max(0.0, double(stackWidth - count * kToggleSide) / (count - 1));
    for (int i = 0; i < count; ++i) {
        const int x = bar.x() + int(std::lround(i * (kToggleSide + gap)));
        f.buttons[size_t(i)] = QRect(x, bar.y() + kActionBarTopInset, kToggleSide, kToggleSide);
    }
}

int heightOf(const std::function<int(int)>& fn, int width) {
    return fn ? std::max(0, fn(width)) : 0;
}

// Places the views of a vertical stack from `y` down; returns the bottom of the last one placed.
struct StackItem {
    QRect* frame;
    bool shown;
    std::function<int(int)> height;
};

int layoutStack(std::initializer_list<StackItem> items, int x, int y, int width, int spacing) {
    StatusRowStack stack(x, y, width, spacing);
    for (const StackItem& item : items)
        *item.frame = stack.place(item.shown, [&item](int w) { return heightOf(item.height, w); });
    return stack.bottom();
}

} // namespace

StatusCellFrames layoutStatusCell(const StatusCellLayoutInput& in, int width) {
    StatusCellFrames f;
    const bool regular = in.layout == StatusCellLayout::regular;
    const int margin = regular ? 16 : 12;
    const int textX = margin + kCellAvatarSide + 8;
    f.avatar = QRect(margin, 12, kCellAvatarSide, kCellAvatarSide);
    const int headerWidth = std::max(0, width - margin - textX);
    const int avatarCentre = f.avatar.y() + kCellAvatarSide / 2;
    // Large text sizes need a taller row, or a bold name's descenders are cut.
    const int rowHeight = std::max(kHeaderHeight, in.nameHeight);

    int bodyTop = 0;
    int bodyX = 0;
    int bodyWidth = 0;
    int bottomInset = 0;
    if (regular) {
        f.headerRow = QRect(textX, f.avatar.y(), headerWidth, rowHeight);
        f.screenName = QRect(textX, f.headerRow.bottom() + 1 + 2, headerWidth, std::max(18, in.screenNameHeight));
        bodyTop = f.screenName.bottom() + 1 + kBodySpacing;
        bodyX = textX;
        bodyWidth = std::max(0, width - 16 - textX);
        bottomInset = 12;
    } else {
        f.headerRow = QRect(textX, avatarCentre - 1 - rowHeight, headerWidth, rowHeight);
        f.screenName = QRect(textX, avatarCentre + 1, headerWidth, in.screenNameHeight);
        bodyTop = f.avatar.bottom() + 1 + kBodySpacing;
        bodyX = 12;
        bodyWidth = std::max(0, width - 24);
        bottomInset = 10;
    }
    layoutHeader(in, f);

    const auto actionBarHeight = [](int) { return kActionBarTopInset + kToggleSide; };
    int bottom = bodyTop;
    if (in.layout != StatusCellLayout::compact) {
        const double multiplier = in.mediaHeightMultiplier;
        const auto mediaHeight = [multiplier](int w) {
            return std::min(kMaximumMediaHeight, int(std::lround(w * multiplier)));
        };
        bottom = layoutStack({{&f.inReplyTo, in.showInReplyTo, in.inReplyToHeight},
                              {&f.text, true, in.textHeight},
                              {&f.quoted, in.showQuoted, in.quotedHeight},
                              {&f.media, in.showMedia, mediaHeight},
                              {&f.retweetedBy, in.showRetweetedBy, in.retweetedByHeight},
                              {&f.actionBar, in.showActionBar, actionBarHeight}},
                             bodyX, bodyTop, bodyWidth, kBodySpacing);
    } else {
        const int textWidth =
            in.showMedia ? std::max(0, bodyWidth - kCompactMediaSide - kCompactRowSpacing) : bodyWidth;
        const int textBottom = layoutStack({{&f.inReplyTo, in.showInReplyTo, in.inReplyToHeight},
                                            {&f.text, true, in.textHeight},
                                            {&f.quoted, in.showQuoted, in.quotedHeight},
                                            {&f.retweetedBy, in.showRetweetedBy, in.retweetedByHeight}},
                                           bodyX, bodyTop, textWidth, kBodySpacing);
        int rowBottom = textBottom;
        if (in.showMedia) {
            f.media = QRect(bodyX + textWidth + kCompactRowSpacing, bodyTop, kCompactMediaSide, kCompactMediaSide);
            rowBottom = std::max(rowBottom, f.media.bottom() + 1);
        } else {
            f.media = QRect();
        }
        if (in.showActionBar) {
            f.actionBar = QRect(bodyX, rowBottom + kBodySpacing, bodyWidth, actionBarHeight(bodyWidth));
            bottom = f.actionBar.bottom() + 1;
        } else {
            f.actionBar = QRect();
            bottom = rowBottom;
        }
    }
    f.body = QRect(bodyX, bodyTop, bodyWidth, bottom - bodyTop);
    if (in.showActionBar)
        layoutActionBar(f);
    f.height = std::max(bottom + bottomInset, f.avatar.bottom() + 1 + 12);
    return f;
}

} // namespace nuvra::status
