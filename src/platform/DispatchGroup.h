#pragma once

#include "platform/DispatchQueue.h"

#include <functional>
#include <memory>

namespace nuvra::platform {

// Counts outstanding work. notify() queues a block for the moment the count next reaches zero
// (at once when it is zero already). There is deliberately no blocking wait: a pool thread
// waiting on a group can starve the very work it waits for. Copies share one group.
class DispatchGroup {
public:
    DispatchGroup();

    void enter() const;
    // Leaving more often than entering is a programming error; it is logged and ignored.
    void leave() const;

    // Enters, runs work on queue, then leaves.
    void async(const DispatchQueue& queue, std::function<void()> work) const;

    // Queues work on queue once every enter has been matched by a leave.
    void notify(const DispatchQueue& queue, std::function<void()> work) const;

    int pendingCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace nuvra::platform
