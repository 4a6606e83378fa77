#pragma once

#include "model/StatusUpdateDraft.h"
#include "platform/Scheduler.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

namespace nuvra::compose_screens {

// Keeps what is being written in the store as it is written: a draft of the composer's content,
// rewritten at most writeDelay after a change, so a crash or a power cut loses at most that much.
// The draft is known by its creation time, which stays the same from one rewrite to the next (the
// composer's window keeps it to show the draft again after a crash). An empty composition keeps
// no draft. Main thread only.
class ComposeDraftKeeper {
public:
    static constexpr std::chrono::milliseconds kWriteDelay{1000};

    // snapshot builds an unmanaged draft of the composer's content, or a null one when there is
    // nothing to keep; changed is told when the kept draft's creation time changes or it goes.
    ComposeDraftKeeper(std::function<model::StatusUpdateDraft()> snapshot, std::function<void()> changed);
    ComposeDraftKeeper(const ComposeDraftKeeper&) = delete;
    ComposeDraftKeeper& operator=(const ComposeDraftKeeper&) = delete;

    // The content changed: it is written once writeDelay has passed since the first change not
    // yet written (a steady stream of keys still writes every writeDelay).
    void contentChanged();
    // Writes the content now. False when the store refused the write.
    bool writeNow();
    // The composer shows this stored draft: from now on it is the one kept.
    void adopt(const model::StatusUpdateDraft& stored);
    // Writes the content as a draft saved now and lets go of it: it stays in the store for the
    // drafts list. False (still kept) when the store refused the write.
    bool save();
    // Removes the kept draft from the store (its attachment files stay) and stops keeping one.
    void discard();

    const std::optional<QDateTime>& createdAt() const { return createdAt_; }

private:
    // Replaces the kept draft by the content in one write, stamped `stamp` (else as it was, or
    // now for the first). Nothing to keep removes it.
    bool write(const std::optional<QDateTime>& stamp);
    void keep(const QString& accountId, const std::optional<QDateTime>& createdAt);

    std::function<model::StatusUpdateDraft()> snapshot_;
    std::function<void()> changed_;
    QString accountId_;
    std::optional<QDateTime> createdAt_;
    platform::Timer timer_;
};

} // namespace nuvra::compose_screens
