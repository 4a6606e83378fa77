#pragma once

#include <QRect>

class QWidget;

namespace nuvra::kit {

// Windows narrower than this (logical pixels) are compact: popovers become bottom sheets.
inline constexpr int kCompactWidth = 600;

// Presents the content anchored to `anchorRect` (in anchorWidget's coordinates): a Popover with
// its arrow at the anchor, or a BottomSheet over the anchor's window when that window is compact.
// Returns the presenting widget, which deletes itself (and the content) when closed.
QWidget* presentPopover(QWidget* content, QWidget* anchorWidget, const QRect& anchorRect);

} // namespace nuvra::kit
