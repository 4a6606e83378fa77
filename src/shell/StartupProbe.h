#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace nuvra::shell {

// For start-up measurements: when the environment variable NUVRA_QUIT_AFTER_FIRST_PAINT is set, the
// first time a row of a home timeline has been painted the program writes "first-paint" as a line
// to standard output and quits. With NUVRA_STARTUP_TRACE set, that paint is marked in the start-up
// trace (see StartupTrace.h). Without either variable nothing is installed (nullptr); else the
// watcher, which deleting removes.
QObject* installStartupProbe();

// Watches every widget of the application and calls `onFirstPaint` once, on a later turn of the main
// loop (when the frame is done), after the first paint of a row of a home timeline that can be seen
// (isShownHomeTimelineRow). The watcher is
// a child of `parent`; deleting it stops the watch.
QObject* watchFirstHomeRowPaint(std::function<void()> onFirstPaint, QObject* parent);

// Whether the widget is a status row of a column that shows the account's home timeline, or a part
// of one.
bool isInHomeTimelineRow(const QWidget* widget);
// The same, and the row can be seen: the column's loading cover is not over it (hidden, or fading
// out).
bool isShownHomeTimelineRow(const QWidget* widget);

} // namespace nuvra::shell
