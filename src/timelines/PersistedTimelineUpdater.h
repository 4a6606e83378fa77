#pragma once

#include "timelines/RefreshHealth.h"

#include <QString>

#include <functional>
#include <optional>

namespace nuvra::timelines {

// Fills a stored timeline from the service. Both completions run on the main thread once the
// work has ended, whatever its outcome.
class PersistedTimelineUpdater {
public:
    // How a refresh ended. Neither answered nor failed: it was skipped (the minute's limit, no
    // connection), and what the last one said still holds.
    struct RefreshResult {
        bool answered = false;
        std::optional<QString> failure; // the service's or the network's message
        // False when the run surely stored no rows (skipped, failed, nothing new): the column's
        // rows stand as they are, and its handle need not be moved to see them.
        bool storedRows = true;
    };
    using RefreshCompletion = std::function<void(const RefreshResult&)>;

    virtual ~PersistedTimelineUpdater() = default;

    // Like update(), telling how the run ended. retry: the user asked again after a failure, so
    // the minute's limit that follows a failed attempt does not hold the request back.
    virtual void refresh(bool force, bool retry, RefreshCompletion completion) {
        (void)retry;
        update(force, [completion] {
            if (completion)
                completion({});
        });
    }

    // Newer statuses; force marks a refresh the user or the window asked for.
    virtual void update(bool force, std::function<void()> completion = {}) = 0;
    // Older statuses; the completion gets how many were added (0 when nothing came, there was
    // nothing to page from, or the fetch failed).
    virtual void loadMore(std::function<void(int added)> completion = {}) = 0;

    // How this timeline's refreshes have gone, those of the timer included. Main thread.
    RefreshHealth& refreshHealth() { return refreshHealth_; }

private:
    RefreshHealth refreshHealth_;
};

} // namespace nuvra::timelines
