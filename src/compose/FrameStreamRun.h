#pragma once

#include "platform/MainThread.h"

#include <memory>
#include <utility>

namespace nuvra::compose {

// What one run of a frame stream reaches its owner through from GStreamer's threads. The owner
// holds the run while it plays and lets it go when the run stops, so an event still queued for the
// main thread then finds no owner and does nothing. Nothing on the main thread is ever waited for.
template <class Owner>
struct FrameStreamRun {
    Owner* owner = nullptr; // main thread only

    // Has deliver(owner) run on the main thread, unless the run has stopped by then. Any thread.
    template <class Deliver>
    static void onMain(std::weak_ptr<FrameStreamRun> weak, Deliver deliver) {
        platform::runOnMain([weak = std::move(weak), deliver = std::move(deliver)] {
            if (const auto run = weak.lock(); run && run->owner)
                deliver(*run->owner);
        });
    }
};

} // namespace nuvra::compose
