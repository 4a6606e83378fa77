#pragma once

#include <functional>

namespace nuvra::timelines {

// Fills a stored timeline from the service. Both completions run on the main thread once the
// work has ended, whatever its outcome.
class PersistedTimelineUpdater {
public:
    virtual ~PersistedTimelineUpdater() = default;

    // Newer statuses; force marks a refresh the user or the window asked for.
    virtual void update(bool force, std::function<void()> completion = {}) = 0;
    // Older statuses; the completion gets how many were added (0 when nothing came, there was
    // nothing to page from, or the fetch failed).
    virtual void loadMore(std::function<void(int added)> completion = {}) = 0;
};

} // namespace nuvra::timelines
