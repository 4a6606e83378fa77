#pragma once

#include "platform/Hold.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace nuvra::app {

// What waits for the launch window's first frame, in one place: the holds the launch takes on the
// libraries below (the pools' low work, the pictures from the network, the TLS backend's load, the
// heap's warm-up) and the work that frame does not need. All of it is let go together, each hold
// once and in the order it was taken: after that frame, when the window goes before it, at
// release(), or when the gate goes (a launch that failed, the application's end), whichever
// comes first. Main thread only.
class LaunchGate {
public:
    LaunchGate();
    ~LaunchGate();
    LaunchGate(const LaunchGate&) = delete;
    LaunchGate& operator=(const LaunchGate&) = delete;

    // Keeps the hold until the release; an empty one is not kept.
    void hold(platform::Hold hold);
    // Work for the release, in its turn among the holds; dropped only if the gate never lets go
    // (it always does, at the latest as it goes).
    void runAtRelease(std::function<void()> work);
    // Lets go of everything now.
    void release();
    // Lets go once the window's first frame is painted, or when the window goes first; at once
    // without a window. What the gate is given before then goes with that release.
    void releaseAfterFirstFrame(QWidget* window);
    // Whether anything is still held.
    bool holds() const { return !held_->empty(); }

private:
    using Held = std::vector<platform::Hold>;
    static void releaseAll(Held& held);

    std::shared_ptr<Held> held_;
};

} // namespace nuvra::app
