#pragma once

namespace nuvra::kit {

// Gives the kit's controls (the switch, the segmented control, the step slider, the progress
// indicator) their accessible roles, names, states, values and actions. Idempotent; each control
// calls it when it is made.
void installControlAccessibility();

} // namespace nuvra::kit
