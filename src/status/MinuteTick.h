#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace nuvra::status {

// One tick a minute shared by every age on screen ("3m", "2h"), so an age stays right in a column
// where nothing else changes, and no row keeps a timer of its own. A widget follows the tick while
// it is shown: hidden (a recycled cell, a column out of view) it costs nothing. The tick runs on
// platform::Scheduler::shared() (a test's manual scheduler moves it), only while some widget that
// follows it is shown. Main thread only.
namespace MinuteTick {

inline constexpr std::chrono::minutes kInterval{1};

// Calls `tick` at every minute's tick while `widget` is shown, for as long as the widget lives,
// and when it is shown again after missing a tick.
void followWhileShown(QWidget* widget, std::function<void()> tick);

// The widgets following the tick now (those shown).
int followerCount();

} // namespace MinuteTick

} // namespace nuvra::status
