#pragma once

#include "platform/Scheduler.h"

#include <chrono>
#include <memory>

namespace nuvra::timelines {

// Starts a repeating timer that asks the updater for a timer refresh (update(false)) every
// interval. It holds the updater weakly: ticks after the updater is gone do nothing.
template <class Updater>
platform::Timer startRefreshTimer(const std::shared_ptr<Updater>& updater, std::chrono::milliseconds interval) {
    std::weak_ptr<Updater> weak = updater;
    return platform::Scheduler::shared().start(interval, true, [weak] {
        if (const auto self = weak.lock())
            self->update(false);
    });
}

} // namespace nuvra::timelines
