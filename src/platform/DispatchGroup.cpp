/*
 * Implements the group as a mutex-guarded count with a list of blocks waiting for zero. The state
 * is shared by copies of the group, and the leave() that brings the count to zero hands the
 * waiting blocks to their queues.
 */
#include "platform/DispatchGroup.h"

#include "platform/LogCategories.h"

#include <mutex>
#include <utility>
#include <vector>

namespace nuvra::platform {

struct DispatchGroup::State {
    std::mutex mutex;
    int count = 0;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> waiting;
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() const {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave() const {
    std::vector<std::pair<DispatchQueue, std::function<void()>>> ready;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count == 0) {
            qCWarning(lcPlatform) << "DispatchGroup::leave without a matching enter";
            return;
        }
        // After two enters the first leave gives 1 and returns; the second gives 0 and takes the
        // blocks, so each runs once even if the group is used again.
        if (--state_->count > 0)
            return;
        ready.swap(state_->waiting);
    }
    for (auto& [queue, work] : ready)
        queue.async(std::move(work));
}

void DispatchGroup::async(const DispatchQueue& queue, std::function<void()> work) const {
    // Entered here and not inside the job, so a notify() called right after async() already sees
    // the work as pending.
    enter();
    // The captured copy keeps the shared state alive until the job has left, even if the caller's
    // group is gone.
    queue.async([group = *this, work = std::move(work)] {
        work();
        group.leave();
    });
}

void DispatchGroup::notify(const DispatchQueue& queue, std::function<void()> work) const {
    {
        std::lock_guard lock(state_->mutex);
        // Tested and added under one lock, so the last leave() cannot slip in between and miss the
        // block.
        if (state_->count > 0) {
            state_->waiting.emplace_back(queue, std::move(work));
            return;
        }
    }
    queue.async(std::move(work));
}

int DispatchGroup::pendingCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

} // namespace nuvra::platform
