#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace nuvra::shell {

// Where a window opens: wholly inside the area its screen leaves to windows (the screen without
// its panels and docks), the desktop's frame included. Pure arithmetic over the window's frame
// rectangle (its content and the frame's margins around it, `frame` empty while the desktop has
// not said), so each case reads as numbers.
struct WindowPlace {
    QPoint framePosition; // the top-left corner of the frame, as QWidget::move takes it
    QSize contentSize;    // as QWidget::resize takes it

    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The content no larger than the area less the frame, and the frame then moved the least that
// brings it inside.
WindowPlace placeInside(const QRect& available, const QPoint& framePosition, const QSize& contentSize,
                        const QMargins& frame);

// A frame of that size centred on `over`'s centre (the window it is opened from), before it is
// moved inside.
QPoint centredOver(const QRect& over, const QSize& contentSize, const QMargins& frame);

// The screen a window opening now shows on: the one at `place` when the window has one (a place
// kept from the last time), else the one of the window the user works in, else the primary one.
QScreen* screenForNewWindow(const QWidget* opening, const QPoint* place);

} // namespace nuvra::shell
