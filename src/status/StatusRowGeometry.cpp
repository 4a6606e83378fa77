/*
 * Computes the frames of a status row as plain arithmetic, apart from the views.
 * statusRowHeaderInput reads sizes from the labels, layoutStatusRowHeader turns them into frames,
 * and placeStatusRowHeader applies those. StatusRowStack then places the body pieces from top to
 * bottom, so place must be called in display order and rowHeight after the last piece.
 */
#include "status/StatusRowGeometry.h"

#include "status/ElidedLabel.h"

#include <QWidget>

#include <algorithm>

namespace nuvra::status {

using namespace StatusRowMetrics;

StatusRowHeaderInput statusRowHeaderInput(const ElidedLabel* name, const QWidget* verifiedBadge,
                                          const ElidedLabel* screenName) {
    StatusRowHeaderInput in;
    in.nameLineHeight = name->lineHeight();
    in.nameNaturalWidth = name->naturalWidth();
    in.verified = !verifiedBadge->isHidden();
    in.screenNameHeight = screenName->lineHeight();
    return in;
}

// Example without a timestamp minimum: width 320 leaves a header of 320 - 12 - 68 = 240. With a
// badge (22 with its gap) and a timestamp of 40, a name of 200 is cut to 240 - 22 - 4 - 40 = 174.
// The badge lands at x 246 and the timestamp slot at 268, exactly 40 wide.
StatusRowHeaderFrames layoutStatusRowHeader(const StatusRowHeaderInput& in, int width) {
    StatusRowHeaderFrames f;
    f.avatar = QRect(kMargin, kMargin, kAvatar, kAvatar);
    f.inReplyToLine = QRect(f.avatar.center().x(), 0, 2, f.avatar.top() - 2);
    const int headerWidth = std::max(0, width - kMargin - kRowTextX);
    const int headerHeight = std::max({in.nameLineHeight, in.timestampHeight, in.verified ? kBadge : 0});
    const int badgeRoom = in.verified ? kBadge + 4 : 0;
    // The outer min keeps a minimum larger than the timestamp itself from reserving unused room.
    const int timestampRoom = std::min(in.timestampWidth, in.timestampMinimumWidth.value_or(in.timestampWidth));
    const int nameWidth = std::clamp(in.nameNaturalWidth, 0, std::max(0, headerWidth - badgeRoom - 4 - timestampRoom));
    f.name = QRect(kRowTextX, kMargin + (headerHeight - in.nameLineHeight) / 2, nameWidth, in.nameLineHeight);
    int x = kRowTextX + nameWidth + 4;
    if (in.verified) {
        f.verifiedBadge = QRect(x, kMargin + (headerHeight - kBadge) / 2, kBadge, kBadge);
        x += kBadge + 4;
    }
    f.timestampSlot = QRect(x, kMargin, std::max(0, kRowTextX + headerWidth - x), headerHeight);
    f.screenName = QRect(kRowTextX, f.name.bottom() + 1 + 2, std::max(0, width - 8 - kRowTextX), in.screenNameHeight);
    return f;
}

void placeStatusRowHeader(const StatusRowHeaderFrames& frames, QWidget* avatar, QWidget* inReplyToLine, QWidget* name,
                          QWidget* verifiedBadge, QWidget* screenName) {
    avatar->setGeometry(frames.avatar);
    inReplyToLine->setGeometry(frames.inReplyToLine);
    name->setGeometry(frames.name);
    verifiedBadge->setGeometry(frames.verifiedBadge);
    screenName->setGeometry(frames.screenName);
}

QRect StatusRowStack::place(bool shown, const std::function<int(int)>& height) {
    if (!shown)
        return QRect();
    // The gap goes before a piece, so hidden pieces and the end of the stack add none.
    if (!first_)
        y_ += spacing_;
    first_ = false;
    const QRect frame(x_, y_, width_, height(width_));
    y_ += frame.height();
    return frame;
}

int StatusRowStack::rowHeight(const QRect& avatar) const {
    // QRect::bottom is the last row inside the avatar, hence the + 1.
    return std::max(y_ + kMargin, avatar.bottom() + 1 + kMargin);
}

void setGeometryIfShown(QWidget* view, const QRect& frame) {
    if (!view->isHidden())
        view->setGeometry(frame);
}

void hideRowPlacedPart(QWidget* view) {
    view->setAttribute(Qt::WA_Resized);
    view->hide();
}

} // namespace nuvra::status
