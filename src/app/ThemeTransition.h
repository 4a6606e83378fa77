#pragma once

#include <functional>

namespace nuvra::app {

// The picture of a theme change: every shown window keeps a still of its old colours over its
// content and fades it out over half a second (linear, no overshoot), so the whole window moves
// from the old palette to the new at once, whatever each view does when it restyles. Under reduced
// motion the windows change at once. The still lets mouse input through. Main thread only.
namespace ThemeTransition {
inline constexpr int kDurationMs = 500;

// Takes the stills, runs `restyle` (the theme change's announcement), then starts the fade. A
// change during a fade starts again from what the windows show now.
void crossFade(const std::function<void()>& restyle);
// How many windows are fading now (tests, benchmarks).
int fadingWindowCount();
// Ends every fade at once.
void finishAll();
} // namespace ThemeTransition

} // namespace nuvra::app

// namespace ThemeTransition
