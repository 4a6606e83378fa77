#include "platform/DispatchGroup.h"

#include "platform/LogCategories.h"

#include <mutex>
#include <utility>
#include <vector>

namespace platform {

struct DispatchGroup::State {
    std::mutex mutex;
    int count = 0;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> waiting;
};

DispatchGroup::DispatchGroup() : m_state(std::make_shared<State>()) {}

void DispatchGroup::enter() const {
    std::lock_guard lock(m_state->mutex);
    ++m_state->count;
}

void DispatchGroup::leave() const {
    std::vector<std::pair<DispatchQueue, std::function<void()>>> ready;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count == 0) {
            qCWarning(lcPlatform) << "DispatchGroup::leave without a matching enter";
            return;
        }
        if (--m_state->count > 0)
            return;
        ready.swap(m_state->waiting);
    }
    for (auto& [queue, work] : ready)
        queue.async(std::move(work));
}

void DispatchGroup::async(const DispatchQueue& queue, std::function<void()> work) const {
    enter();
    queue.async([group = *this, work = std::move(work)] {
        work();
        group.leave();
    });
}

void DispatchGroup::notify(const DispatchQueue& queue, std::function<void()> work) const {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count > 0) {
            m_state->waiting.emplace_back(queue, std::move(work));
            return;
        }
    }
    queue.async(std::move(work));
}

int DispatchGroup::pendingCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->count;
}

} // namespace platform
