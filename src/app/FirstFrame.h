#pragma once

#include <functional>

class QWidget;

namespace nuvra::app {

// Runs `work` on the main thread once the top-level widget's window has been shown on screen for the
// first time, after the frame that exposure paints: launch work the first frame does not need goes
// behind it. A window already on screen runs it on the next turn of the loop; a window shown but
// never exposed by the platform runs it after a bound. Dropped when the widget goes first.
void runAfterFirstFrame(QWidget* window, std::function<void()> work);

// Whether the top-level widget's window has been shown on screen (its first frame painted).
bool hasShownFirstFrame(const QWidget* window);
// Whether work held behind the window's first frame has run: false from the window's exposure until
// that frame is painted, and for a window no work has waited on yet.
bool hasRunFirstFrameWork(const QWidget* window);

} // namespace nuvra::app
