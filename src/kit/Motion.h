#pragma once

#include <optional>

class QVariantAnimation;

namespace nuvra::kit {

// The longest animation the kit runs, in milliseconds.
inline constexpr int kMaximumAnimationMs = 300;

// Whether animations are skipped: NUVRA_REDUCED_MOTION when set ("0" = animate, anything else =
// skip); else the environment variable QT_ANIMATIONS set to "0", "off" or "false" (the session's
// switch, read at each call); else an override set by
// setReducedMotionOverride (tests, a settings screen's preview); else the standard user defaults'
// bool "reduceMotion" (false when absent). The desktop's own switch is not reachable from here.
bool reducedMotion();
void setReducedMotionOverride(std::optional<bool> reduced);

// A duration for an animation: at most kMaximumAnimationMs, 0 under reduced motion.
int animationDuration(int milliseconds);

// Starts the animation with its duration capped; under reduced motion it jumps to its end value
// at once (finished() is still emitted). Deletes it when it stops.
void startAnimation(QVariantAnimation* animation);

} // namespace nuvra::kit
