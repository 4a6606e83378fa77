#pragma once

#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace nuvra::status {

class ElidedLabel;

// The fixed arrangement shared by the reply-chain row and the focused status: a 48-point avatar
// in the top-left corner, a header of name, badge and timestamp beside it and the "@" screen name
// under the name.
namespace StatusRowMetrics {
constexpr int kMargin = 12;
constexpr int kAvatar = 48;
constexpr int kRowTextX = kMargin + kAvatar + 8;
constexpr int kSpacing = 8;
constexpr int kBadge = 18;
} // namespace StatusRowMetrics

struct StatusRowHeaderInput {
    int nameLineHeight = 0;
    int nameNaturalWidth = 0;
    bool verified = false;
    int timestampWidth = 0;
    // What the timestamp may shrink to (eliding) so the name keeps its width; none: it keeps its
    // whole width and the name gives way.
    std::optional<int> timestampMinimumWidth;
    int timestampHeight = 0;
    int screenNameHeight = 0;
};

struct StatusRowHeaderFrames {
    QRect avatar;
    // The thread line from the top edge down to the avatar.
    QRect inReplyToLine;
    QRect name, verifiedBadge, screenName;
    // What is left of the header right of the name and badge, the header's full height.
    QRect timestampSlot;
};

// What the name, badge and screen name need; the caller adds the timestamp's size.
StatusRowHeaderInput statusRowHeaderInput(const ElidedLabel* name, const QWidget* verifiedBadge,
                                          const ElidedLabel* screenName);

// The timestamp gives way down to its minimum, then the name; the badge follows the name and the
// timestamp takes the rest.
StatusRowHeaderFrames layoutStatusRowHeader(const StatusRowHeaderInput& in, int width);

// Sets the header's frames on its views; the timestamp is the caller's to place in its slot.
void placeStatusRowHeader(const StatusRowHeaderFrames& frames, QWidget* avatar, QWidget* inReplyToLine, QWidget* name,
                          QWidget* verifiedBadge, QWidget* screenName);

// Stacks the shown pieces of a row under one another, `spacing` apart, in one column.
class StatusRowStack {
public:
    StatusRowStack(int x, int top, int width, int spacing = StatusRowMetrics::kSpacing)
        : x_(x), y_(top), width_(width), spacing_(spacing) {}
    // The frame of the next piece, or an empty one (taking no room) when it is hidden. `height` is
    // asked, with the column's width, only for a shown piece.
    QRect place(bool shown, const std::function<int(int)>& height);
    // The bottom of the last piece placed, or the top while none is.
    int bottom() const { return y_; }
    // The row's height: the stack or the avatar, whichever reaches lower, plus the margin.
    int rowHeight(const QRect& avatar) const;

private:
    int x_;
    int y_;
    int width_;
    int spacing_;
    bool first_ = true;
};

// Hidden pieces keep their old frames; they are placed when they show.
void setGeometryIfShown(QWidget* view, const QRect& frame);
// Hides a part the row shows for some statuses only, and marks it sized: the row gives it its
// frame, so showing it later does not first size it to its own hint (Qt does that for a child
// never resized, which lays a text out at a width it will never have).
void hideRowPlacedPart(QWidget* view);

} // namespace nuvra::status
